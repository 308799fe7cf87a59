#pragma once
// Makes the node invisible at once.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/ActionInstant.h"

class ZorHide {
public:
    static tw::Hide* create();
};
