#pragma once
// Fades the tiles out upwards, bottom row first.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/grid/TileEffects.h"

class ZorFadeOutUpTiles {
public:
    static tw::FadeOutUpTiles* applyFadeOutUpTiles(float duration, int gx, int gy);
};
