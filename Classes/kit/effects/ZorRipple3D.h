#pragma once
// Ripples spreading from (x, y), in the node's own points, dying out at `radius`.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/grid/GridEffects.h"

class ZorRipple3D {
public:
    static tw::Ripple3D* applyRipple3D(float duration, int gx, int gy, float x, float y, float radius,
                                       int waves, float amplitude);
};
