#pragma once
// Elastic ease; period 0.3 when not given.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/ActionEase.h"

class ZorEaseElasticIn {
public:
    static tw::EaseElasticIn* applyEaseElasticIn(tw::ActionInterval* action);
    static tw::EaseElasticIn* applyEaseElasticIn(tw::ActionInterval* action, float period);
};
