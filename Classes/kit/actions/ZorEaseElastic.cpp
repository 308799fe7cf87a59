/*
 * Wraps an interval action in the generic elastic type; the shorter overload leaves the period to
 * the engine.
 */
#include "kit/actions/ZorEaseElastic.h"

tw::EaseElastic* ZorEaseElastic::applyEaseElastic(tw::ActionInterval* action) {
    return tw::EaseElastic::create(action);
}

tw::EaseElastic* ZorEaseElastic::applyEaseElastic(tw::ActionInterval* action, float period) {
    return tw::EaseElastic::create(action, period);
}
