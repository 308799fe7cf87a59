/*
 * Hands out the engine's own instant action and adds no state.
 */
#include "ZorAction.h"

tw::ActionInstant* ZorAction::create() {
    return tw::ActionInstant::create();
}
