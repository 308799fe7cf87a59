#pragma once
// Bounce ease.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/ActionEase.h"

class ZorEaseBounceOut {
public:
    static tw::EaseBounceOut* applyEaseBounceOut(tw::ActionInterval* action);
};
