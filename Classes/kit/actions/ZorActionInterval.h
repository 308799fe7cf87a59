#pragma once
// An action that does nothing for `duration` seconds.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/Action.h"

class ZorActionInterval {
public:
    static tw::ActionInterval* applyActionInterval(float duration);
};
