#pragma once
// Turns the node over around its vertical centre line.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/grid/GridEffects.h"

class ZorFlipX3D {
public:
    static tw::FlipX3D* applyFlipX3D(float duration);
};
