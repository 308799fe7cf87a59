/*
 * Builds the engine's jumping-tiles effect, packing gx and gy into the grid size and passing the
 * rest unchanged.
 */
#include "kit/effects/ZorJumpTiles3D.h"

tw::JumpTiles3D* ZorJumpTiles3D::applyJumpTiles3D(float duration, int gx, int gy, int jumps,
                                                  float amplitude) {
    return tw::JumpTiles3D::create(duration, {gx, gy}, jumps, amplitude);
}
