/*
 * Hands the wave settings on, with gx and gy as grid size.
 */
#include "kit/effects/ZorLiquid.h"

tw::Liquid* ZorLiquid::applyLiquid(float duration, int gx, int gy, int waves, float amplitude) {
    return tw::Liquid::create(duration, {gx, gy}, waves, amplitude);
}
