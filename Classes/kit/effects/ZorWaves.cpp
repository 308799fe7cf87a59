/*
 * Passes both direction flags on unchanged, so a caller may set either or both.
 */
#include "kit/effects/ZorWaves.h"

tw::Waves* ZorWaves::applyWaves(float duration, int gx, int gy, int waves, float amplitude, bool horizontal,
                                bool vertical) {
    return tw::Waves::create(duration, {gx, gy}, waves, amplitude, horizontal, vertical);
}
