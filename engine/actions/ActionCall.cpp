/*
 * Wraps a function call as an action, so that a timeline can run code between its other steps.
 * Creation only checks and stores what to call; the call is made in update, which ignores the
 * progress value and calls again each time it runs. The selector forms differ in what they pass
 * on: nothing, the action's node, that node with a raw pointer, or a retained object.
 */
#include "engine/actions/ActionCall.h"

#include "engine/base/Log.h"

namespace tw {
namespace {
template <class A>
A* make() {
    auto* a = new A();
    a->autorelease();
    return a;
}
}  // namespace

CallFunc* CallFunc::create(Ref* target, CallSelector selector) {
    if (!target || !selector) {
        logError("CallFunc: no target or no function to call; no action made");
        return nullptr;
    }
    auto* a = make<CallFunc>();
    // Retained so that the callee outlives the wait for its call; a callee that in turn retains
    // this action makes a cycle.
    a->callee_ = RefPtr<Ref>::retain(target);
    a->selector_ = selector;
    return a;
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    if (!fn) {
        logError("CallFunc: empty function; no action made");
        return nullptr;
    }
    auto* a = make<CallFunc>();
    a->fn_ = std::move(fn);
    return a;
}

void CallFunc::update(float) {
    // Each create fills either fn_ or the callee and selector, so the order of these tests doesn't
    // matter.
    if (fn_) fn_();
    else if (callee_) (callee_.get()->*selector_)();
}

CallFuncN* CallFuncN::create(Ref* target, CallNodeSelector selector) {
    if (!target || !selector) {
        logError("CallFuncN: no target or no function to call; no action made");
        return nullptr;
    }
    auto* a = make<CallFuncN>();
    a->callee_ = RefPtr<Ref>::retain(target);
    a->selector_ = selector;
    return a;
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    if (!fn) {
        logError("CallFuncN: empty function; no action made");
        return nullptr;
    }
    auto* a = make<CallFuncN>();
    a->fn_ = std::move(fn);
    return a;
}

void CallFuncN::update(float) {
    // Passes the node the action runs on, not the callee; Action::stop() sets it to null.
    if (fn_) fn_(target_);
    else if (callee_) (callee_.get()->*selector_)(target_);
}

CallFuncND* CallFuncND::create(Ref* target, CallNodeDataSelector selector, void* data) {
    if (!target || !selector) {
        logError("CallFuncND: no target or no function to call; no action made");
        return nullptr;
    }
    auto* a = make<CallFuncND>();
    a->callee_ = RefPtr<Ref>::retain(target);
    a->selector_ = selector;
    // Stored as a bare pointer and not checked: the caller keeps the data alive until the last
    // call.
    a->data_ = data;
    return a;
}

void CallFuncND::update(float) {
    if (callee_) (callee_.get()->*selector_)(target_, data_);
}

CallFuncO* CallFuncO::create(Ref* target, CallObjectSelector selector, Ref* object) {
    if (!target || !selector) {
        logError("CallFuncO: no target or no function to call; no action made");
        return nullptr;
    }
    auto* a = make<CallFuncO>();
    a->callee_ = RefPtr<Ref>::retain(target);
    a->selector_ = selector;
    a->object_ = RefPtr<Ref>::retain(object);
    return a;
}

void CallFuncO::update(float) {
    if (callee_) (callee_.get()->*selector_)(object_.get());
}

}  // namespace tw
