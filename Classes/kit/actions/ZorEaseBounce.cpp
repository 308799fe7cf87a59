/*
 * Wraps an interval action in the generic bounce type, which leaves its timing unchanged.
 */
#include "kit/actions/ZorEaseBounce.h"

tw::EaseBounce* ZorEaseBounce::applyEaseBounce(tw::ActionInterval* action) {
    return tw::EaseBounce::create(action);
}
