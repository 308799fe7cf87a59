#pragma once
// Slides the tiles to shuffled places; the same `seed` gives the same order.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/grid/TileEffects.h"

class ZorShuffleTiles {
public:
    static tw::ShuffleTiles* applyShuffleTiles(float duration, int gx, int gy, unsigned int seed);
};
