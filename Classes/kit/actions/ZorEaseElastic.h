#pragma once
// The generic elastic wrapper: time passes through unchanged, so the wrapped
// action runs linearly.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/ActionEase.h"

class ZorEaseElastic {
public:
    static tw::EaseElastic* applyEaseElastic(tw::ActionInterval* action);
    static tw::EaseElastic* applyEaseElastic(tw::ActionInterval* action, float period);
};
