/*
 * Makes the shatter action, with gx and gy packed as its grid size.
 */
#include "kit/effects/ZorShatteredTiles3D.h"

tw::ShatteredTiles3D* ZorShatteredTiles3D::applyShatteredTiles3D(float duration, int gx, int gy, int range,
                                                                 bool shatterZ) {
    return tw::ShatteredTiles3D::create(duration, {gx, gy}, range, shatterZ);
}
