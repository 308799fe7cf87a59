/*
 * Makes the depth waves on a grid of gx by gy.
 */
#include "kit/effects/ZorWaves3D.h"

tw::Waves3D* ZorWaves3D::applyWaves3D(float duration, int gx, int gy, int waves, float amplitude) {
    return tw::Waves3D::create(duration, {gx, gy}, waves, amplitude);
}
