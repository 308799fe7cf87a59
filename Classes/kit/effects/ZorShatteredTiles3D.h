#pragma once
// Cracks the node into tiles scattered once within `range` points.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/grid/TileEffects.h"

class ZorShatteredTiles3D {
public:
    static tw::ShatteredTiles3D* applyShatteredTiles3D(float duration, int gx, int gy, int range,
                                                       bool shatterZ);
};
