/*
 * Builds a jump to a fixed point, packing x and y into the destination.
 */
#include "kit/actions/ZorJumpTo.h"

tw::JumpTo* ZorJumpTo::applyJump(float duration, float x, float y, float height, int jumps) {
    return tw::JumpTo::create(duration, {x, y}, height, jumps);
}
