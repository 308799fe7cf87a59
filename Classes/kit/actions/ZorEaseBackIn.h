#pragma once
// Pulls back before starting.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/ActionEase.h"

class ZorEaseBackIn {
public:
    static tw::EaseBackIn* applyAction(tw::ActionInterval* action);
};
