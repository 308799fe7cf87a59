#pragma once
// An instant action that does nothing (a placeholder step in a sequence).
// Returns a new autoreleased action, not yet running.
#include "engine/actions/Action.h"

class ZorAction {
public:
    static tw::ActionInstant* create();
};
