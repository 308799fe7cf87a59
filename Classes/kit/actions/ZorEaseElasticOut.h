#pragma once
// Elastic ease; period 0.3 when not given.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/ActionEase.h"

class ZorEaseElasticOut {
public:
    static tw::EaseElasticOut* applyEaseElasticOut(tw::ActionInterval* action);
    static tw::EaseElasticOut* applyEaseElasticOut(tw::ActionInterval* action, float period);
};
