#pragma once
// Turns the node over around its horizontal centre line.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/grid/GridEffects.h"

class ZorFlipY3D {
public:
    static tw::FlipY3D* applyFlipY3D(float duration);
};
