/*
 * Makes a tile shake on a grid of gx by gy.
 */
#include "kit/effects/ZorShakyTiles3D.h"

tw::ShakyTiles3D* ZorShakyTiles3D::applyShakyTiles3D(float duration, int gx, int gy, int range, bool shakeZ) {
    return tw::ShakyTiles3D::create(duration, {gx, gy}, range, shakeZ);
}
