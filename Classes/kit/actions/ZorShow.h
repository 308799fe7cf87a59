#pragma once
// Makes the node visible at once.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/ActionInstant.h"

class ZorShow {
public:
    static tw::Show* create();
};
