/*
 * Takes a row count alone, as a split needs no grid.
 */
#include "kit/effects/ZorSplitRows.h"

tw::SplitRows* ZorSplitRows::applySplitRows(float duration, int rows) {
    return tw::SplitRows::create(duration, rows);
}
