/*
 * Wraps an action in the two-ended rate ease, handing `rate` on unchanged.
 */
#include "kit/actions/ZorEaseInOut.h"

tw::EaseInOut* ZorEaseInOut::applyEaseInOut(tw::ActionInterval* action, float rate) {
    return tw::EaseInOut::create(action, rate);
}
