#pragma once
// Tiles jump `jumps` times, neighbours in opposite step.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/grid/TileEffects.h"

class ZorJumpTiles3D {
public:
    static tw::JumpTiles3D* applyJumpTiles3D(float duration, int gx, int gy, int jumps, float amplitude);
};
