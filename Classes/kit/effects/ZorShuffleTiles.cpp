/*
 * Makes a shuffle of gx by gy tiles from the caller's seed.
 */
#include "kit/effects/ZorShuffleTiles.h"

tw::ShuffleTiles* ZorShuffleTiles::applyShuffleTiles(float duration, int gx, int gy, unsigned int seed) {
    return tw::ShuffleTiles::create(duration, {gx, gy}, seed);
}
