#pragma once
// Fades the tiles out towards the top right.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/grid/TileEffects.h"

class ZorFadeOutTRTiles {
public:
    static tw::FadeOutTRTiles* applyFadeOutTRTiles(float duration, int gx, int gy);
};
