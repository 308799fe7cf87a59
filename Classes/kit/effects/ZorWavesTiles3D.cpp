/*
 * Makes the tile waves, with gx and gy packed as the size in tiles.
 */
#include "kit/effects/ZorWavesTiles3D.h"

tw::WavesTiles3D* ZorWavesTiles3D::applyWavesTiles3D(float duration, int gx, int gy, int waves,
                                                     float amplitude) {
    return tw::WavesTiles3D::create(duration, {gx, gy}, waves, amplitude);
}
