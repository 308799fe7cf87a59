#pragma once
// Moves by an offset.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/ActionInterval.h"

class ZorMoveBy {
public:
    static tw::MoveBy* applyMove(float duration, float x, float y);
};
