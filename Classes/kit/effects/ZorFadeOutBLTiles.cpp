/*
 * Builds the bottom-left tile fade, packing gx and gy into the grid size.
 */
#include "kit/effects/ZorFadeOutBLTiles.h"

tw::FadeOutBLTiles* ZorFadeOutBLTiles::applyFadeOutBLTiles(float duration, int gx, int gy) {
    return tw::FadeOutBLTiles::create(duration, {gx, gy});
}
