#pragma once
// Turns by `angle` degrees, clockwise positive.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/ActionInterval.h"

class ZorRotateBy {
public:
    static tw::RotateBy* applyRotate(float duration, float angle);
};
