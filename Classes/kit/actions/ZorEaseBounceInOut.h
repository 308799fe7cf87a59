#pragma once
// Bounce ease.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/ActionEase.h"

class ZorEaseBounceInOut {
public:
    static tw::EaseBounceInOut* applyEaseBounceInOut(tw::ActionInterval* action);
};
