#pragma once
// Turns by `angle` degrees from the current rotation, like ZorRotateBy: the scenes
// write their turns as amounts, so a node at 90 given -360 ends at -270.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/ActionInterval.h"

class ZorRotateTo {
public:
    static tw::RotateBy* applyRotate(float duration, float angle);
};
