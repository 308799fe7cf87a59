#pragma once
// Shakes the grid's corners at random within `range` points (in depth too with `shakeZ`).
// Returns a new autoreleased action, not yet running.
#include "engine/actions/grid/GridEffects.h"

class ZorShaky3D {
public:
    static tw::Shaky3D* applyShaky3D(float duration, int gx, int gy, int range, bool shakeZ);
};
