#pragma once
// Jumps to a point in `jumps` arcs of `height`.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/ActionInterval.h"

class ZorJumpTo {
public:
    static tw::JumpTo* applyJump(float duration, float x, float y, float height, int jumps);
};
