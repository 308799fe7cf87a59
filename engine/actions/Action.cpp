#include "engine/actions/Action.h"

#include <cmath>

namespace tw {

Action::~Action() = default;

void Action::startWithTarget(Node* target) {
    originalTarget_ = target;
    target_ = target;
}

void Action::stop() { target_ = nullptr; }

void Action::step(float) {}
void Action::update(float) {}

void FiniteTimeAction::setDuration(float d) {
    // A negative or NaN duration makes no sense as time: it acts as an instant.
    duration_ = (d > 0) ? d : 0;
}

void FiniteTimeAction::updateAt(double seconds) {
    if (duration_ <= kActionTimeEpsilon) {
        update(1);
        return;
    }
    update(static_cast<float>(seconds / duration_));
}

ActionInterval* ActionInterval::create(float duration) {
    auto* a = new ActionInterval();
    a->initWithDuration(duration);
    a->autorelease();
    return a;
}

bool ActionInterval::initWithDuration(float d) {
    setDuration(d);
    elapsed_ = 0;
    stepped_ = false;
    return true;
}

bool ActionInterval::isDone() const { return stepped_ && elapsed_ >= duration_; }

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
    stepped_ = false;
}

void ActionInterval::step(float dt) {
    // Every step counts its dt: an action started before a frame has lived through that
    // frame's time when the frame steps it.
    stepped_ = true;
    elapsed_ += dt > 0 ? dt : 0;
    if (elapsed_ + kActionTimeEpsilon >= duration_) elapsed_ = duration_;
    // At the end the time is exactly the duration, so every kind lands on its target.
    updateAt(elapsed_);
}

ActionInstant* ActionInstant::create() {
    auto* a = new ActionInstant();
    a->autorelease();
    return a;
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    update(1);
    done_ = true;
}

}  // namespace tw
