#pragma once
// An action again and again until stopped. Returns a new autoreleased action, not yet running.
#include "engine/actions/ActionComposite.h"

class ZorRepeatForever {
public:
    static tw::RepeatForever* applyRepeatForever(tw::ActionInterval* action);
};
