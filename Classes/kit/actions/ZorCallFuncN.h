#pragma once
// Calls target->selector(node) with the node that runs the action. The action keeps its
// target alive while it exists. Returns a new autoreleased action, not yet running.
#include "engine/actions/ActionCall.h"

class ZorCallFuncN {
public:
    static tw::CallFuncN* create(tw::Ref* target, tw::CallNodeSelector selector);
    template <class T>
    static tw::CallFuncN* create(T* target, void (T::*selector)(tw::Node*)) {
        return create(static_cast<tw::Ref*>(target), tw::callNodeSelector(selector));
    }
};
