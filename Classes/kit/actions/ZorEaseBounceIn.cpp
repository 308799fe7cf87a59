/*
 * Wraps an interval action in the engine's bounce-in ease; there is nothing to tune.
 */
#include "kit/actions/ZorEaseBounceIn.h"

tw::EaseBounceIn* ZorEaseBounceIn::applyEaseBounceIn(tw::ActionInterval* action) {
    return tw::EaseBounceIn::create(action);
}
