#pragma once
// Calls target->selector(object); the object is retained while the action exists.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/ActionCall.h"

class ZorCallFuncO {
public:
    static tw::CallFuncO* create(tw::Ref* target, tw::CallObjectSelector selector, tw::Ref* object);
    template <class T>
    static tw::CallFuncO* create(T* target, void (T::*selector)(tw::Ref*), tw::Ref* object) {
        return create(static_cast<tw::Ref*>(target), tw::callObjectSelector(selector), object);
    }
};
