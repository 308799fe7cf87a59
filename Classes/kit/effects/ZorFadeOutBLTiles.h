#pragma once
// Fades the tiles out towards the bottom left.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/grid/TileEffects.h"

class ZorFadeOutBLTiles {
public:
    static tw::FadeOutBLTiles* applyFadeOutBLTiles(float duration, int gx, int gy);
};
