/*
 * Builds the top-right tile fade, packing gx and gy into the grid size.
 */
#include "kit/effects/ZorFadeOutTRTiles.h"

tw::FadeOutTRTiles* ZorFadeOutTRTiles::applyFadeOutTRTiles(float duration, int gx, int gy) {
    return tw::FadeOutTRTiles::create(duration, {gx, gy});
}
