/*
 * Takes a column count alone, as a split needs no grid.
 */
#include "kit/effects/ZorSplitCols.h"

tw::SplitCols* ZorSplitCols::applySplitCols(float duration, int cols) {
    return tw::SplitCols::create(duration, cols);
}
