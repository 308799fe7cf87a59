#pragma once
// The generic bounce wrapper: time passes through unchanged, so the wrapped
// action runs linearly.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/ActionEase.h"

class ZorEaseBounce {
public:
    static tw::EaseBounce* applyEaseBounce(tw::ActionInterval* action);
};
