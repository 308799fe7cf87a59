#pragma once
// Bounce ease.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/ActionEase.h"

class ZorEaseBounceIn {
public:
    static tw::EaseBounceIn* applyEaseBounceIn(tw::ActionInterval* action);
};
