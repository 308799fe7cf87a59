#pragma once
// Calls target->selector(node, data) with the node that runs the action; `data` is passed
// through untouched and not owned. Returns a new autoreleased action, not yet running.
#include "engine/actions/ActionCall.h"

class ZorCallFuncND {
public:
    static tw::CallFuncND* create(tw::Ref* target, tw::CallNodeDataSelector selector, void* data);
    template <class T>
    static tw::CallFuncND* create(T* target, void (T::*selector)(tw::Node*, void*), void* data) {
        return create(static_cast<tw::Ref*>(target), tw::callNodeDataSelector(selector), data);
    }
};
