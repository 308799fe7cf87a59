#pragma once
// An action `times` times in a row; tw::kRepeatForever (the largest unsigned value) never
// ends. Returns a new autoreleased action, not yet running.
#include "engine/actions/ActionComposite.h"

class ZorRepeat {
public:
    static tw::Repeat* applyRepeat(tw::FiniteTimeAction* action, unsigned times);
};
