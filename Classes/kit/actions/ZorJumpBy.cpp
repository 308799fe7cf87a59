/*
 * Builds a relative jump, packing x and y into the offset.
 */
#include "kit/actions/ZorJumpBy.h"

tw::JumpBy* ZorJumpBy::applyJump(float duration, float x, float y, float height, int jumps) {
    return tw::JumpBy::create(duration, {x, y}, height, jumps);
}
