#pragma once
// Eases: wrap an interval action and run it on a remapped time curve (see Easing.h).
// The ease lasts as long as the action it wraps and lands exactly where that action
// lands. Every create() returns an autoreleased ease that retains the wrapped action,
// or null with an error in the log when given no action.
#include "engine/actions/Action.h"
#include "engine/actions/Easing.h"
#include "engine/base/RefPtr.h"

namespace tw {

class ActionEase : public ActionInterval {
public:
    ActionInterval* inner() const { return inner_.get(); }

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;
    void update(float t) override;
    // The eased progress for progress t.
    virtual float ease(float t) const { return t; }
    // False (with an error logged, naming `kind`) when there is nothing to wrap.
    bool initWithAction(ActionInterval* inner, const char* kind);

private:
    RefPtr<ActionInterval> inner_;
    // An endless action has no progress to remap: it runs at its own pace.
    bool passThrough_ = false;
};

// Base of the eases with a rate (the power of the curve).
class EaseRateAction : public ActionEase {
public:
    float rate() const { return rate_; }

protected:
    float rate_ = 1;
};

// Slow start: t^rate.
class EaseIn : public EaseRateAction {
public:
    static EaseIn* create(ActionInterval* inner, float rate);
    float ease(float t) const override { return easing::rateIn(t, rate_); }
};

// t^(1/rate): a fast start for rates above 1, a slow one below.
class EaseOut : public EaseRateAction {
public:
    static EaseOut* create(ActionInterval* inner, float rate);
    float ease(float t) const override { return easing::rateOut(t, rate_); }
};

class EaseInOut : public EaseRateAction {
public:
    static EaseInOut* create(ActionInterval* inner, float rate);
    float ease(float t) const override { return easing::rateInOut(t, rate_); }
};

// Pulls back before it starts.
class EaseBackIn : public ActionEase {
public:
    static EaseBackIn* create(ActionInterval* inner);
    float ease(float t) const override { return easing::backIn(t); }
};

// Overshoots before it settles.
class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* inner);
    float ease(float t) const override { return easing::backOut(t); }
};

class EaseBackInOut : public ActionEase {
public:
    static EaseBackInOut* create(ActionInterval* inner);
    float ease(float t) const override { return easing::backInOut(t); }
};

// The elastic family's base, with its period. On its own it passes time through
// unchanged: the wrapped action runs linearly.
class EaseElastic : public ActionEase {
public:
    static EaseElastic* create(ActionInterval* inner, float period = easing::kElasticPeriod);
    float period() const { return period_; }

protected:
    float period_ = easing::kElasticPeriod;
};

class EaseElasticIn : public EaseElastic {
public:
    static EaseElasticIn* create(ActionInterval* inner, float period = easing::kElasticPeriod);
    float ease(float t) const override { return easing::elasticIn(t, period_); }
};

class EaseElasticOut : public EaseElastic {
public:
    static EaseElasticOut* create(ActionInterval* inner, float period = easing::kElasticPeriod);
    float ease(float t) const override { return easing::elasticOut(t, period_); }
};

class EaseElasticInOut : public EaseElastic {
public:
    static EaseElasticInOut* create(ActionInterval* inner, float period = easing::kElasticPeriod);
    float ease(float t) const override { return easing::elasticInOut(t, period_); }
};

// The bounce family's base. On its own it passes time through unchanged.
class EaseBounce : public ActionEase {
public:
    static EaseBounce* create(ActionInterval* inner);
};

class EaseBounceIn : public EaseBounce {
public:
    static EaseBounceIn* create(ActionInterval* inner);
    float ease(float t) const override { return easing::bounceIn(t); }
};

class EaseBounceOut : public EaseBounce {
public:
    static EaseBounceOut* create(ActionInterval* inner);
    float ease(float t) const override { return easing::bounceOut(t); }
};

class EaseBounceInOut : public EaseBounce {
public:
    static EaseBounceInOut* create(ActionInterval* inner);
    float ease(float t) const override { return easing::bounceInOut(t); }
};

}  // namespace tw
