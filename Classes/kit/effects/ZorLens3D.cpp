/*
 * Packs the grid size and lens centre for the engine's factory.
 */
#include "kit/effects/ZorLens3D.h"

tw::Lens3D* ZorLens3D::applyLens3D(float duration, int gx, int gy, float x, float y, float radius) {
    return tw::Lens3D::create(duration, {gx, gy}, {x, y}, radius);
}
