#pragma once
// Calls target->selector() when reached. The action keeps its target alive while it exists.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/ActionCall.h"

class ZorCallFunc {
public:
    static tw::CallFunc* create(tw::Ref* target, tw::CallSelector selector);
    // A scene's own member function: `ZorCallFunc::create(this, &Phase1_View::button_end)`.
    template <class T>
    static tw::CallFunc* create(T* target, void (T::*selector)()) {
        return create(static_cast<tw::Ref*>(target), tw::callSelector(selector));
    }
};
