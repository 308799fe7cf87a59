/*
 * Builds the upward tile fade, packing gx and gy into the grid size.
 */
#include "kit/effects/ZorFadeOutUpTiles.h"

tw::FadeOutUpTiles* ZorFadeOutUpTiles::applyFadeOutUpTiles(float duration, int gx, int gy) {
    return tw::FadeOutUpTiles::create(duration, {gx, gy});
}
