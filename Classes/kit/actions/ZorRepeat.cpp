/*
 * Wraps an action in a counted repeat; passing -1 converts to the largest unsigned value, which
 * never ends.
 */
#include "kit/actions/ZorRepeat.h"

tw::Repeat* ZorRepeat::applyRepeat(tw::FiniteTimeAction* action, unsigned times) {
    return tw::Repeat::create(action, times);
}
