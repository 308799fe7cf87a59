/*
 * Builds an engine delay, used as a timed gap between other actions.
 */
#include "kit/actions/ZorDelayTime.h"

tw::DelayTime* ZorDelayTime::applyDelayTime(float duration) {
    return tw::DelayTime::create(duration);
}
