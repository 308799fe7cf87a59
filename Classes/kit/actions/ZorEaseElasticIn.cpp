/*
 * Wraps an interval action in the elastic-in ease; the shorter overload relies on the engine's own
 * default period.
 */
#include "kit/actions/ZorEaseElasticIn.h"

tw::EaseElasticIn* ZorEaseElasticIn::applyEaseElasticIn(tw::ActionInterval* action) {
    return tw::EaseElasticIn::create(action);
}

tw::EaseElasticIn* ZorEaseElasticIn::applyEaseElasticIn(tw::ActionInterval* action, float period) {
    return tw::EaseElasticIn::create(action, period);
}
