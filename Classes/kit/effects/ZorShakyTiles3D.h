#pragma once
// Breaks the node into tiles that shake within `range` points.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/grid/TileEffects.h"

class ZorShakyTiles3D {
public:
    static tw::ShakyTiles3D* applyShakyTiles3D(float duration, int gx, int gy, int range, bool shakeZ);
};
