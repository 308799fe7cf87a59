/*
 * Builds the engine's plain interval action, with `duration` as its only setting.
 */
#include "kit/actions/ZorActionInterval.h"

tw::ActionInterval* ZorActionInterval::applyActionInterval(float duration) {
    return tw::ActionInterval::create(duration);
}
