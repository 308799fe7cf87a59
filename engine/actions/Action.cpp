#include "engine/actions/Action.h"

#include <algorithm>
#include <cfloat>

namespace tw {

Action::~Action() = default;

void Action::startWithTarget(Node* target) {
    originalTarget_ = target;
    target_ = target;
}

void Action::stop() { target_ = nullptr; }

void Action::step(float) {}
void Action::update(float) {}

bool ActionInterval::initWithDuration(float d) {
    duration_ = d;
    elapsed_ = 0;
    firstTick_ = true;
    return true;
}

bool ActionInterval::isDone() const { return elapsed_ >= duration_; }

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
    firstTick_ = true;
}

void ActionInterval::step(float dt) {
    // Every step counts its dt: an action started before a frame has lived through that
    // frame's time when the frame steps it. The epsilon mirrors the scheduler's, so that
    // 30 frames of 1/60 s are half a second.
    firstTick_ = false;
    elapsed_ += dt;
    if (duration_ > 0 && elapsed_ + 1e-6f >= duration_) elapsed_ = duration_;
    float t = duration_ > FLT_EPSILON ? elapsed_ / duration_ : 1.0f;
    if (duration_ <= FLT_EPSILON) elapsed_ = duration_;
    update(std::clamp(t, 0.0f, 1.0f));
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
