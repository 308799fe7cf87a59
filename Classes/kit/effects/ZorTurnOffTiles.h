#pragma once
// Switches the tiles off one by one in a random order.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/grid/TileEffects.h"

class ZorTurnOffTiles {
public:
    static tw::TurnOffTiles* applyTurnOffTiles(float duration, int gx, int gy);
};
