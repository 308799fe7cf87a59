#pragma once
// Slow start: t to the power `rate`.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/ActionEase.h"

class ZorEaseIn {
public:
    static tw::EaseIn* applyEaseIn(tw::ActionInterval* action, float rate);
};
