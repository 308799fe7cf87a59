/*
 * Wraps an interval action in the engine's bounce-out ease; there is nothing to tune.
 */
#include "kit/actions/ZorEaseBounceOut.h"

tw::EaseBounceOut* ZorEaseBounceOut::applyEaseBounceOut(tw::ActionInterval* action) {
    return tw::EaseBounceOut::create(action);
}
