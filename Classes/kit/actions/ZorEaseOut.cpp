/*
 * Wraps an action in a root curve: with rate 2, quarter time gives 0.5 progress.
 */
#include "kit/actions/ZorEaseOut.h"

tw::EaseOut* ZorEaseOut::applyEaseOut(tw::ActionInterval* action, float rate) {
    return tw::EaseOut::create(action, rate);
}
