/*
 * Wraps an interval action in the engine's bounce-in-out ease; there is nothing to tune.
 */
#include "kit/actions/ZorEaseBounceInOut.h"

tw::EaseBounceInOut* ZorEaseBounceInOut::applyEaseBounceInOut(tw::ActionInterval* action) {
    return tw::EaseBounceInOut::create(action);
}
