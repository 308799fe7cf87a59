#pragma once
// Overshoots before settling.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/ActionEase.h"

class ZorEaseBackOut {
public:
    static tw::EaseBackOut* applyAction(tw::ActionInterval* action);
};
