#pragma once
// Jumps by an offset; (0, 0) jumps in place.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/ActionInterval.h"

class ZorJumpBy {
public:
    static tw::JumpBy* applyJump(float duration, float x, float y, float height, int jumps);
};
