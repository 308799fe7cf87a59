#pragma once
// The base of every timed action. An action runs on one node at a time: the action
// manager starts it with its target, steps it every frame and drops it when done.
// Every `create()` in engine/actions returns an autoreleased action (or null, with an
// error in the log, when its arguments make no action); composites and eases retain
// the actions they wrap.
#include "engine/base/Ref.h"

namespace tw {

class Node;

// Time differences below this are the same instant: frame times are floats, and 30
// frames of 1/60 s must be exactly half a second. The scheduler uses the same margin.
inline constexpr double kActionTimeEpsilon = 1e-6;

class Action : public Ref {
public:
    ~Action() override;

    // Records the target and the state the action starts from.
    virtual void startWithTarget(Node* target);
    // Called when the action finishes or is removed; the target is forgotten.
    virtual void stop();
    virtual bool isDone() const { return true; }
    // dt: seconds since the previous frame.
    virtual void step(float dt);
    // t: progress 0..1 (instant actions are called with 1). Eases may pass values a
    // little outside 0..1 (overshoot); every action copes.
    virtual void update(float t);

    Node* target() const { return target_; }
    Node* originalTarget() const { return originalTarget_; }
    // Re-attaches a stopped action to its node without taking a new starting state
    // (composites use it when an ease moves their time backwards).
    void setTarget(Node* t) { target_ = t; }
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }

protected:
    Action() = default;
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = -1;
};

// An action with a duration in seconds (0 for instant ones, infinite for endless ones).
class FiniteTimeAction : public Action {
public:
    float duration() const { return duration_; }
    void setDuration(float d);
    // Puts the action in its state `seconds` after its start. Composites drive their
    // parts through this so that long and nested timelines keep double precision; it
    // may be called with times outside 0..duration under overshooting eases.
    virtual void updateAt(double seconds);

protected:
    float duration_ = 0;
};

// Runs over time: step() turns elapsed seconds into progress. A zero (or negative)
// duration completes at the first step; the last step always lands exactly on
// progress 1.
class ActionInterval : public FiniteTimeAction {
public:
    // An interval that does nothing for `duration` seconds. Autoreleased.
    static ActionInterval* create(float duration);

    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    double elapsed() const { return elapsed_; }
    bool initWithDuration(float d);

protected:
    ActionInterval() = default;
    double elapsed_ = 0;
    bool stepped_ = false;
};

// Takes effect at once, at the first step.
class ActionInstant : public FiniteTimeAction {
public:
    // An instant action that does nothing. Autoreleased.
    static ActionInstant* create();

    bool isDone() const override { return done_; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void updateAt(double) override { update(1); }

protected:
    ActionInstant() = default;
    bool done_ = false;
};

}  // namespace tw
