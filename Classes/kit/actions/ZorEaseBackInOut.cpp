/*
 * Wraps an interval action in the engine's back ease for both ends.
 */
#include "kit/actions/ZorEaseBackInOut.h"

tw::EaseBackInOut* ZorEaseBackInOut::applyAction(tw::ActionInterval* action) {
    return tw::EaseBackInOut::create(action);
}
