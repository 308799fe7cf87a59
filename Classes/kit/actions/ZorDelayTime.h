#pragma once
// Waits.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/ActionInterval.h"

class ZorDelayTime {
public:
    static tw::DelayTime* applyDelayTime(float duration);
};
