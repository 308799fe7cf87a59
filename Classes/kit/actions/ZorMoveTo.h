#pragma once
// Moves to a point.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/ActionInterval.h"

class ZorMoveTo {
public:
    static tw::MoveTo* applyMove(float duration, float x, float y);
};
