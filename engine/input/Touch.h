#pragma once
// One finger on the screen, and the ordered set of fingers one touch event carries.
#include <cstddef>
#include <utility>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace tw {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

const char* touchPhaseName(TouchPhase phase);

// A finger keeps its Touch object from began to ended or cancelled: the host's id stays
// the same and the locations follow it. Locations are window points (origin bottom-left,
// y up); view locations are the host's pixels (origin top-left, y down).
class Touch : public Ref {
public:
    // Autoreleased. The dispatcher makes its own; receivers never need to.
    static Touch* create(int id, Vec2 location, Vec2 viewLocation);

    int id() const { return id_; }
    Vec2 location() const { return location_; }
    Vec2 previousLocation() const { return previous_; }
    // Where the finger went down.
    Vec2 startLocation() const { return start_; }
    Vec2 delta() const { return location_ - previous_; }
    Vec2 viewLocation() const { return view_; }
    Vec2 previousViewLocation() const { return previousView_; }
    Vec2 startViewLocation() const { return startView_; }

    // The finger moved: the current location becomes the previous one.
    void moveTo(Vec2 location, Vec2 viewLocation);

private:
    Touch(int id, Vec2 location, Vec2 viewLocation);
    friend class TouchDispatcher;

    int id_;
    Vec2 location_, previous_, start_;
    Vec2 view_, previousView_, startView_;
    // Began while dispatch was off, or was cancelled when it was switched off: the rest
    // of this finger's life reaches no receiver.
    bool muted_ = false;
    // A swallowing receiver claimed it: it stays out of everyone else's hands for its
    // whole life, even if that receiver goes away before the finger is lifted.
    bool swallowed_ = false;
};

// The touches of one event, in the order the host gave them. It does not retain them:
// the dispatcher keeps them alive for the event; a receiver that keeps a touch longer
// retains it.
class TouchSet {
public:
    TouchSet() = default;
    explicit TouchSet(std::vector<Touch*> touches) : touches_(std::move(touches)) {}

    size_t size() const { return touches_.size(); }
    bool empty() const { return touches_.empty(); }
    // The first touch in order, or null for an empty set.
    Touch* first() const { return touches_.empty() ? nullptr : touches_.front(); }
    Touch* at(size_t i) const { return i < touches_.size() ? touches_[i] : nullptr; }
    bool contains(const Touch* t) const;
    Touch* byId(int id) const;
    auto begin() const { return touches_.begin(); }
    auto end() const { return touches_.end(); }
    const std::vector<Touch*>& touches() const { return touches_; }

private:
    std::vector<Touch*> touches_;
};

// What receivers are told besides the touches themselves.
class TouchEvent {
public:
    explicit TouchEvent(TouchPhase phase) : phase_(phase) {}
    TouchPhase phase() const { return phase_; }

private:
    TouchPhase phase_;
};

}  // namespace tw
