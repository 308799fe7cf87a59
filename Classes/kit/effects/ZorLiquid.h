#pragma once
// Wobbles the inside of the node like liquid; the edges stay put.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/grid/GridEffects.h"

class ZorLiquid {
public:
    static tw::Liquid* applyLiquid(float duration, int gx, int gy, int waves, float amplitude);
};
