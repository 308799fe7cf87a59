/*
 * Passes straight to the engine's factory and sets nothing on the result.
 */
#include "kit/actions/ZorAction.h"

tw::ActionInstant* ZorAction::create() {
    return tw::ActionInstant::create();
}
