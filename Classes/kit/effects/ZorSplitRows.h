#pragma once
// Slides `rows` rows out sideways, neighbours in opposite directions.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/grid/TileEffects.h"

class ZorSplitRows {
public:
    static tw::SplitRows* applySplitRows(float duration, int rows);
};
