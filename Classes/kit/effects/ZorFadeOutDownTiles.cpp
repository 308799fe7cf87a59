/*
 * Builds the downward tile fade, packing gx and gy into the grid size.
 */
#include "kit/effects/ZorFadeOutDownTiles.h"

tw::FadeOutDownTiles* ZorFadeOutDownTiles::applyFadeOutDownTiles(float duration, int gx, int gy) {
    return tw::FadeOutDownTiles::create(duration, {gx, gy});
}
