#pragma once
// Intrusive reference counting. An object starts with one reference, owned by whoever
// constructed it; `autorelease()` hands that reference to the current frame's pool,
// which drops it after the frame has been drawn.
#include <cstdint>

namespace tw {

class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() { ++refCount_; }
    void release();
    // Puts one reference in the autorelease pool; returns this for chaining.
    Ref* autorelease();
    uint32_t referenceCount() const { return refCount_; }

private:
    uint32_t refCount_ = 1;
};

// Member-function callbacks that the scheduler and call actions hold. Comparable, so
// that scheduling the same callback twice can be recognised.
using ScheduleSelector = void (Ref::*)(float);
using CallSelector = void (Ref::*)();
class Node;
using CallNodeSelector = void (Ref::*)(Node*);
using CallNodeDataSelector = void (Ref::*)(Node*, void*);
using CallObjectSelector = void (Ref::*)(Ref*);

template <class T>
ScheduleSelector scheduleSelector(void (T::*m)(float)) {
    return static_cast<ScheduleSelector>(m);
}
template <class T>
CallSelector callSelector(void (T::*m)()) {
    return static_cast<CallSelector>(m);
}
template <class T>
CallNodeSelector callNodeSelector(void (T::*m)(Node*)) {
    return static_cast<CallNodeSelector>(m);
}
template <class T>
CallNodeDataSelector callNodeDataSelector(void (T::*m)(Node*, void*)) {
    return static_cast<CallNodeDataSelector>(m);
}
template <class T>
CallObjectSelector callObjectSelector(void (T::*m)(Ref*)) {
    return static_cast<CallObjectSelector>(m);
}

}  // namespace tw
