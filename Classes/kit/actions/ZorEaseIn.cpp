/*
 * Wraps an action in a power curve: with rate 2, half time gives 0.25 progress.
 */
#include "kit/actions/ZorEaseIn.h"

tw::EaseIn* ZorEaseIn::applyEaseIn(tw::ActionInterval* action, float rate) {
    return tw::EaseIn::create(action, rate);
}
