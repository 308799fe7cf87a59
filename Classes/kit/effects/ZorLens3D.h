#pragma once
// A magnifying lens of `radius` at (x, y), in the node's own points.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/grid/GridEffects.h"

class ZorLens3D {
public:
    static tw::Lens3D* applyLens3D(float duration, int gx, int gy, float x, float y, float radius);
};
