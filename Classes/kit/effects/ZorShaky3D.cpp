/*
 * Turns gx and gy into the grid size of a shake.
 */
#include "kit/effects/ZorShaky3D.h"

tw::Shaky3D* ZorShaky3D::applyShaky3D(float duration, int gx, int gy, int range, bool shakeZ) {
    return tw::Shaky3D::create(duration, {gx, gy}, range, shakeZ);
}
