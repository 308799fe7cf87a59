#pragma once
// Flat waves: `horizontal` rocks the grid up and down along x, `vertical` sideways along y.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/grid/GridEffects.h"

class ZorWaves {
public:
    static tw::Waves* applyWaves(float duration, int gx, int gy, int waves, float amplitude, bool horizontal,
                                 bool vertical);
};
