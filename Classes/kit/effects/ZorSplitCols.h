#pragma once
// Slides `cols` columns out up and down, neighbours in opposite directions.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/grid/TileEffects.h"

class ZorSplitCols {
public:
    static tw::SplitCols* applySplitCols(float duration, int cols);
};
