#pragma once
// The base of every timed action. An action runs on one node at a time: the action
// manager starts it with its target, steps it every frame and drops it when done.
#include "engine/base/Ref.h"

namespace tw {

class Node;

class Action : public Ref {
public:
    ~Action() override;

    virtual void startWithTarget(Node* target);
    // Called when the action finishes or is removed.
    virtual void stop();
    virtual bool isDone() const { return true; }
    // dt: seconds since the previous frame.
    virtual void step(float dt);
    // t: progress 0..1 (instant actions are called with 1).
    virtual void update(float t);

    Node* target() const { return target_; }
    Node* originalTarget() const { return originalTarget_; }
    void setTarget(Node* t) { target_ = t; }
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }

protected:
    Action() = default;
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = -1;
};

// An action with a duration in seconds (0 for instant ones).
class FiniteTimeAction : public Action {
public:
    float duration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }

protected:
    float duration_ = 0;
};

// Runs over time: step() turns elapsed seconds into progress. A zero duration completes
// at the first step; the last step always lands exactly on progress 1.
class ActionInterval : public FiniteTimeAction {
public:
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    float elapsed() const { return elapsed_; }
    bool initWithDuration(float d);

protected:
    float elapsed_ = 0;
    bool firstTick_ = true;
};

// Takes effect at once, at the first step.
class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return done_; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;

protected:
    bool done_ = false;
};

}  // namespace tw
