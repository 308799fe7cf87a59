/*
 * Wraps an interval action in the engine's back ease for the start.
 */
#include "kit/actions/ZorEaseBackIn.h"

tw::EaseBackIn* ZorEaseBackIn::applyAction(tw::ActionInterval* action) {
    return tw::EaseBackIn::create(action);
}
