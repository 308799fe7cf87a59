#pragma once
// Instant actions that call back into game code. The member-function forms keep their
// target alive while the action exists (an action that calls back into its own node is
// let go when the node's actions are stopped, which cleanup does). Every create()
// returns an autoreleased action, or null with an error in the log when it is given
// nothing to call.
#include <functional>

#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"

namespace tw {

// Calls target->selector(), or a function.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(Ref* target, CallSelector selector);
    static CallFunc* create(std::function<void()> fn);
    void update(float t) override;

private:
    RefPtr<Ref> callee_;
    CallSelector selector_ = nullptr;
    std::function<void()> fn_;
};

// Calls target->selector(node) with the node that runs the action.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(Ref* target, CallNodeSelector selector);
    static CallFuncN* create(std::function<void(Node*)> fn);
    void update(float t) override;

private:
    RefPtr<Ref> callee_;
    CallNodeSelector selector_ = nullptr;
    std::function<void(Node*)> fn_;
};

// Calls target->selector(node, data); the data pointer is passed through untouched
// and not owned.
class CallFuncND : public ActionInstant {
public:
    static CallFuncND* create(Ref* target, CallNodeDataSelector selector, void* data);
    void update(float t) override;
    void* data() const { return data_; }

private:
    RefPtr<Ref> callee_;
    CallNodeDataSelector selector_ = nullptr;
    void* data_ = nullptr;
};

// Calls target->selector(object); the object is retained while the action exists.
class CallFuncO : public ActionInstant {
public:
    static CallFuncO* create(Ref* target, CallObjectSelector selector, Ref* object);
    void update(float t) override;
    Ref* object() const { return object_.get(); }

private:
    RefPtr<Ref> callee_;
    CallObjectSelector selector_ = nullptr;
    RefPtr<Ref> object_;
};

}  // namespace tw
