#pragma once
// Rate ease on both ends.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/ActionEase.h"

class ZorEaseInOut {
public:
    static tw::EaseInOut* applyEaseInOut(tw::ActionInterval* action, float rate);
};
