/*
 * Wraps an interval action in the elastic-in-out ease; the shorter overload relies on the engine's
 * own default period.
 */
#include "kit/actions/ZorEaseElasticInOut.h"

tw::EaseElasticInOut* ZorEaseElasticInOut::applyEaseElasticInOut(tw::ActionInterval* action) {
    return tw::EaseElasticInOut::create(action);
}

tw::EaseElasticInOut* ZorEaseElasticInOut::applyEaseElasticInOut(tw::ActionInterval* action, float period) {
    return tw::EaseElasticInOut::create(action, period);
}
