/*
 * Wraps an interval action in the elastic-out ease; the shorter overload relies on the engine's
 * own default period.
 */
#include "kit/actions/ZorEaseElasticOut.h"

tw::EaseElasticOut* ZorEaseElasticOut::applyEaseElasticOut(tw::ActionInterval* action) {
    return tw::EaseElasticOut::create(action);
}

tw::EaseElasticOut* ZorEaseElasticOut::applyEaseElasticOut(tw::ActionInterval* action, float period) {
    return tw::EaseElasticOut::create(action, period);
}
