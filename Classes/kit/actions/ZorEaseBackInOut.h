#pragma once
// Back ease on both ends.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/ActionEase.h"

class ZorEaseBackInOut {
public:
    static tw::EaseBackInOut* applyAction(tw::ActionInterval* action);
};
