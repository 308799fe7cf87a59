/*
 * Packs the grid size and ripple centre, passing the other settings on in order.
 */
#include "kit/effects/ZorRipple3D.h"

tw::Ripple3D* ZorRipple3D::applyRipple3D(float duration, int gx, int gy, float x, float y, float radius,
                                         int waves, float amplitude) {
    return tw::Ripple3D::create(duration, {gx, gy}, {x, y}, radius, waves, amplitude);
}
