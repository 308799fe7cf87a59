#pragma once
// Composition: one action after another (Sequence), together (Spawn), a number of
// times (Repeat) or without end (RepeatForever), and a changed pace (Speed).
//
// Every create() returns an autoreleased action that retains the actions it is made
// of, or null with an error in the log when it is given nothing to run. Null entries in
// a list are skipped (with an error in the log). A part is started when the composite
// reaches it, from the node's state at that moment, and stopped when the composite
// moves past it or is itself stopped; instant parts run once, in order, each time the
// composite is started.
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Repeat.h"
#include "engine/base/RefPtr.h"

namespace tw {

namespace detail {
// One action inside a composite and where it stands.
struct ActionPart {
    enum class State { Idle, Live, Stopped };
    RefPtr<FiniteTimeAction> action;
    double start = 0;   // seconds from the composite's start (sequences)
    double length = 0;  // the part's duration
    State state = State::Idle;
};
}  // namespace detail

// The parts one after another; lasts the sum of their durations. A sequence of only
// instant parts completes at its first step, running them all in order.
class Sequence : public ActionInterval {
public:
    static Sequence* create(FiniteTimeAction* first, FiniteTimeAction* second);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    void updateAt(double seconds) override;
    size_t size() const { return parts_.size(); }

private:
    bool init(FiniteTimeAction* const* actions, size_t count);
    std::vector<detail::ActionPart> parts_;
    size_t current_ = 0;
};

// The parts at the same time; lasts as long as the longest. A shorter part lands on its
// end when its time is up and is stopped then.
class Spawn : public ActionInterval {
public:
    static Spawn* create(FiniteTimeAction* first, FiniteTimeAction* second);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    void updateAt(double seconds) override;
    size_t size() const { return parts_.size(); }

private:
    bool init(FiniteTimeAction* const* actions, size_t count);
    std::vector<detail::ActionPart> parts_;
};

// The action `times` times in a row, restarted each time from the node's state then (so
// "by" actions add up). kRepeatForever times never ends. Zero times does nothing.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);

    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    void updateAt(double seconds) override;
    unsigned times() const { return times_; }
    bool isEndless() const { return endless_; }
    FiniteTimeAction* inner() const { return inner_.action.get(); }
    // Cycles completed since the start.
    unsigned long long completedCycles() const { return cycle_; }

protected:
    bool init(FiniteTimeAction* action, unsigned times, const char* kind);

private:
    void restartInner();
    detail::ActionPart inner_;
    unsigned times_ = 1;
    bool endless_ = false;
    unsigned long long cycle_ = 0;
    double lastTime_ = -1;
};

// The action again and again until stopped.
class RepeatForever : public Repeat {
public:
    static RepeatForever* create(ActionInterval* action);
};

// Runs an action at `speed` times its pace (0 holds it still).
class Speed : public Action {
public:
    static Speed* create(ActionInterval* action, float speed);

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;
    float speed() const { return speed_; }
    void setSpeed(float s) { speed_ = s > 0 ? s : 0; }
    ActionInterval* inner() const { return inner_.get(); }

private:
    RefPtr<ActionInterval> inner_;
    float speed_ = 1;
};

}  // namespace tw
