/*
 * Wraps an interval action in the engine's back ease for the end.
 */
#include "kit/actions/ZorEaseBackOut.h"

tw::EaseBackOut* ZorEaseBackOut::applyAction(tw::ActionInterval* action) {
    return tw::EaseBackOut::create(action);
}
