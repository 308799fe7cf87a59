#pragma once
// t to the power 1 / `rate` (rates below 1 give a slow start).
// Returns a new autoreleased action, not yet running.
#include "engine/actions/ActionEase.h"

class ZorEaseOut {
public:
    static tw::EaseOut* applyEaseOut(tw::ActionInterval* action, float rate);
};
