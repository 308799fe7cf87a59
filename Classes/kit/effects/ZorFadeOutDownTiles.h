#pragma once
// Fades the tiles out downwards, top row first.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/grid/TileEffects.h"

class ZorFadeOutDownTiles {
public:
    static tw::FadeOutDownTiles* applyFadeOutDownTiles(float duration, int gx, int gy);
};
