/*
 * Wraps an interval action in the engine's endless repeat, which takes no count.
 */
#include "kit/actions/ZorRepeatForever.h"

tw::RepeatForever* ZorRepeatForever::applyRepeatForever(tw::ActionInterval* action) {
    return tw::RepeatForever::create(action);
}
