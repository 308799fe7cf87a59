#pragma once
// Elastic ease; period 0.3 when not given.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/ActionEase.h"

class ZorEaseElasticInOut {
public:
    static tw::EaseElasticInOut* applyEaseElasticInOut(tw::ActionInterval* action);
    static tw::EaseElasticInOut* applyEaseElasticInOut(tw::ActionInterval* action, float period);
};
