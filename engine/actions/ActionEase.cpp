/*
 * Runs a wrapped interval action on a bent time curve: progress t reaching update() goes through
 * the virtual ease(), and the result is handed to the inner action's update(). Start and stop are
 * forwarded, so the inner action holds the same target for the same span. An inner action without
 * a finite duration has no progress to bend, so step() and isDone() then go straight to it. The
 * create() functions share make() and set a rate or period afterwards, before the ease is started.
 */
#include "engine/actions/ActionEase.h"

#include <cmath>

#include "engine/base/Log.h"

namespace tw {
namespace {

// A refused wrapper is released at once and null returned, so callers test the result before
// setting a rate or period.
template <class E>
E* make(ActionInterval* inner, const char* kind) {
    auto* e = new E();
    if (!e->initWithAction(inner, kind)) {
        e->release();
        return nullptr;
    }
    e->autorelease();
    return e;
}

}  // namespace

bool ActionEase::initWithAction(ActionInterval* inner, const char* kind) {
    if (!inner) {
        logError("%s: no action to ease; no action made", kind);
        return false;
    }
    inner_ = RefPtr<ActionInterval>::retain(inner);
    // RepeatForever lands here: its duration is infinite, so elapsed time divided by it would give
    // no usable progress.
    passThrough_ = !std::isfinite(inner->duration());
    if (passThrough_) logError("%s: an endless action cannot be eased; it runs unchanged", kind);
    initWithDuration(inner->duration());
    return true;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The inner action records its own starting state here; its update() works from that.
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

void ActionEase::step(float dt) {
    if (passThrough_) {
        stepped_ = true;
        // The inner action gets the raw dt and keeps its own clock; update() and ease() take no
        // part on this path.
        inner_->step(dt);
        return;
    }
    ActionInterval::step(dt);
}

bool ActionEase::isDone() const { return passThrough_ ? inner_->isDone() : ActionInterval::isDone(); }

// A curve may leave 0..1, so the inner action must accept that: an eased 1.1 on a two-second
// Sequence becomes about 2.2 seconds.
void ActionEase::update(float t) { inner_->update(ease(t)); }

EaseIn* EaseIn::create(ActionInterval* inner, float rate) {
    auto* e = make<EaseIn>(inner, "EaseIn");
    if (e) e->rate_ = rate;
    return e;
}

EaseOut* EaseOut::create(ActionInterval* inner, float rate) {
    auto* e = make<EaseOut>(inner, "EaseOut");
    if (e) e->rate_ = rate;
    return e;
}

EaseInOut* EaseInOut::create(ActionInterval* inner, float rate) {
    auto* e = make<EaseInOut>(inner, "EaseInOut");
    if (e) e->rate_ = rate;
    return e;
}

EaseBackIn* EaseBackIn::create(ActionInterval* inner) { return make<EaseBackIn>(inner, "EaseBackIn"); }
EaseBackOut* EaseBackOut::create(ActionInterval* inner) { return make<EaseBackOut>(inner, "EaseBackOut"); }
EaseBackInOut* EaseBackInOut::create(ActionInterval* inner) {
    return make<EaseBackInOut>(inner, "EaseBackInOut");
}

EaseElastic* EaseElastic::create(ActionInterval* inner, float period) {
    auto* e = make<EaseElastic>(inner, "EaseElastic");
    if (e) e->period_ = period;
    return e;
}

EaseElasticIn* EaseElasticIn::create(ActionInterval* inner, float period) {
    auto* e = make<EaseElasticIn>(inner, "EaseElasticIn");
    if (e) e->period_ = period;
    return e;
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* inner, float period) {
    auto* e = make<EaseElasticOut>(inner, "EaseElasticOut");
    if (e) e->period_ = period;
    return e;
}

EaseElasticInOut* EaseElasticInOut::create(ActionInterval* inner, float period) {
    auto* e = make<EaseElasticInOut>(inner, "EaseElasticInOut");
    if (e) e->period_ = period;
    return e;
}

EaseBounce* EaseBounce::create(ActionInterval* inner) { return make<EaseBounce>(inner, "EaseBounce"); }
EaseBounceIn* EaseBounceIn::create(ActionInterval* inner) { return make<EaseBounceIn>(inner, "EaseBounceIn"); }
EaseBounceOut* EaseBounceOut::create(ActionInterval* inner) {
    return make<EaseBounceOut>(inner, "EaseBounceOut");
}
EaseBounceInOut* EaseBounceInOut::create(ActionInterval* inner) {
    return make<EaseBounceInOut>(inner, "EaseBounceInOut");
}

}  // namespace tw
