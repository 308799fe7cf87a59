#pragma once
// Runs `waves` waves of depth, `amplitude` points high, across the node.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/grid/GridEffects.h"

class ZorWaves3D {
public:
    static tw::Waves3D* applyWaves3D(float duration, int gx, int gy, int waves, float amplitude);
};
