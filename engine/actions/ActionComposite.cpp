#include "engine/actions/ActionComposite.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/Log.h"

namespace tw {

using detail::ActionPart;
using State = ActionPart::State;

namespace {

bool isInstant(const ActionPart& p) { return p.length <= kActionTimeEpsilon; }

// Starts the part from the node's present state, or, when it was stopped earlier (an
// ease took the composite back in time), re-attaches it keeping the state it started
// from.
void enter(ActionPart& p, Node* node) {
    if (p.state == State::Idle) p.action->startWithTarget(node);
    else if (p.state == State::Stopped) p.action->setTarget(node);
    p.state = State::Live;
}

void leave(ActionPart& p) {
    if (p.state != State::Live) return;
    p.action->stop();
    p.state = State::Stopped;
}

// Frame times are floats: a time within a hair of a part's start or end is exactly
// there, so the part's last update is exactly its end.
double snap(double local, double length) {
    if (std::abs(local - length) <= kActionTimeEpsilon) return length;
    if (std::abs(local) <= kActionTimeEpsilon) return 0;
    return local;
}

void collect(std::vector<ActionPart>& parts, FiniteTimeAction* const* actions, size_t count,
             const char* kind) {
    for (size_t i = 0; i < count; ++i) {
        FiniteTimeAction* a = actions[i];
        if (!a) {
            logError("%s: action %zu of %zu is missing; it is left out", kind, i + 1, count);
            continue;
        }
        ActionPart p;
        p.action = RefPtr<FiniteTimeAction>::retain(a);
        p.length = a->duration();
        parts.push_back(std::move(p));
    }
}

}  // namespace

// -------------------------------------------------------------------------- sequence

bool Sequence::init(FiniteTimeAction* const* actions, size_t count) {
    collect(parts_, actions, count, "Sequence");
    double t = 0;
    for (auto& p : parts_) {
        p.start = t;
        t += p.length;
    }
    initWithDuration(static_cast<float>(t));
    return true;
}

Sequence* Sequence::create(FiniteTimeAction* first, FiniteTimeAction* second) {
    FiniteTimeAction* list[] = {first, second};
    auto* s = new Sequence();
    s->init(list, 2);
    s->autorelease();
    return s;
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Sequence();
    s->init(actions.data(), actions.size());
    s->autorelease();
    return s;
}

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    auto* s = new Sequence();
    s->init(actions.begin(), actions.size());
    s->autorelease();
    return s;
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (auto& p : parts_) p.state = State::Idle;
    current_ = 0;
}

void Sequence::stop() {
    for (auto& p : parts_) leave(p);
    ActionInterval::stop();
}

void Sequence::update(float t) {
    if (std::isfinite(duration_)) updateAt(static_cast<double>(t) * duration_);
}

void Sequence::updateAt(double time) {
    Node* node = target_;
    if (!node || parts_.empty()) return;
    const size_t last = parts_.size() - 1;
    // The part that holds `time`: the first whose end still lies ahead. Parts of no
    // length at or before `time` lie behind it.
    size_t want = last;
    for (size_t i = 0; i < parts_.size(); ++i) {
        if (time + kActionTimeEpsilon < parts_[i].start + parts_[i].length) {
            want = i;
            break;
        }
    }
    // A callback in a part may stop this sequence (the node's actions were stopped, or
    // the node left with cleanup): then nothing more may be touched.
    auto stopped = [&] { return target_ != node; };

    if (want >= current_) {
        for (size_t i = current_; i < want; ++i) {
            ActionPart& p = parts_[i];
            if (p.state == State::Stopped) continue;  // already landed
            enter(p, node);
            p.action->updateAt(p.length);
            if (stopped()) return;
            leave(p);
        }
    } else {
        // Back in time (an overshooting ease): the parts passed are put back to their
        // start, except instant ones — what is done is done.
        for (size_t i = current_; i > want; --i) {
            ActionPart& p = parts_[i];
            if (isInstant(p) || p.state == State::Idle) continue;
            enter(p, node);
            p.action->updateAt(0);
            if (stopped()) return;
            leave(p);
            p.state = State::Idle;
        }
    }
    current_ = want;
    ActionPart& p = parts_[want];
    if (isInstant(p)) {
        if (p.state == State::Stopped) return;
        enter(p, node);
        p.action->updateAt(0);
        if (stopped()) return;
        leave(p);
        return;
    }
    enter(p, node);
    p.action->updateAt(snap(time - p.start, p.length));
}

// ----------------------------------------------------------------------------- spawn

bool Spawn::init(FiniteTimeAction* const* actions, size_t count) {
    collect(parts_, actions, count, "Spawn");
    double longest = 0;
    for (auto& p : parts_) longest = std::max(longest, p.length);
    initWithDuration(static_cast<float>(longest));
    return true;
}

Spawn* Spawn::create(FiniteTimeAction* first, FiniteTimeAction* second) {
    FiniteTimeAction* list[] = {first, second};
    auto* s = new Spawn();
    s->init(list, 2);
    s->autorelease();
    return s;
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Spawn();
    s->init(actions.data(), actions.size());
    s->autorelease();
    return s;
}

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    auto* s = new Spawn();
    s->init(actions.begin(), actions.size());
    s->autorelease();
    return s;
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // All parts start together, from the same state of the node.
    for (auto& p : parts_) {
        p.state = State::Idle;
        enter(p, target);
    }
}

void Spawn::stop() {
    for (auto& p : parts_) leave(p);
    ActionInterval::stop();
}

void Spawn::update(float t) {
    if (std::isfinite(duration_)) updateAt(static_cast<double>(t) * duration_);
}

void Spawn::updateAt(double time) {
    Node* node = target_;
    if (!node) return;
    const double longest = duration_;
    for (auto& p : parts_) {
        if (isInstant(p)) {
            if (p.state == State::Stopped) continue;
            enter(p, node);
            p.action->updateAt(0);
        } else if (p.length + kActionTimeEpsilon < longest && time + kActionTimeEpsilon >= p.length) {
            // A shorter part whose time is up: it lands once and is let go. (The longest
            // ones run to the end with the spawn, overshoot included.)
            if (p.state == State::Stopped) continue;
            enter(p, node);
            p.action->updateAt(p.length);
        } else {
            enter(p, node);
            p.action->updateAt(snap(time, p.length));
            if (target_ != node) return;
            continue;
        }
        if (target_ != node) return;
        leave(p);
    }
}

// ---------------------------------------------------------------------------- repeat

bool Repeat::init(FiniteTimeAction* action, unsigned times, const char* kind) {
    if (!action) {
        logError("%s: no action to repeat; no action made", kind);
        return false;
    }
    inner_.action = RefPtr<FiniteTimeAction>::retain(action);
    inner_.length = action->duration();
    times_ = times;
    endless_ = times == kRepeatForever;
    double total = endless_ ? std::numeric_limits<double>::infinity() : inner_.length * times;
    // setDuration keeps infinity; only negative and NaN become 0.
    initWithDuration(static_cast<float>(total));
    return true;
}

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    auto* r = new Repeat();
    if (!r->init(action, times, "Repeat")) {
        r->release();
        return nullptr;
    }
    r->autorelease();
    return r;
}

RepeatForever* RepeatForever::create(ActionInterval* action) {
    auto* r = new RepeatForever();
    if (!r->init(action, kRepeatForever, "RepeatForever")) {
        r->release();
        return nullptr;
    }
    r->autorelease();
    return r;
}

bool Repeat::isDone() const { return !endless_ && ActionInterval::isDone(); }

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    cycle_ = 0;
    lastTime_ = -1;
    inner_.state = State::Idle;
    if (times_ > 0) enter(inner_, target);
}

void Repeat::stop() {
    leave(inner_);
    ActionInterval::stop();
}

void Repeat::update(float t) {
    if (std::isfinite(duration_)) updateAt(static_cast<double>(t) * duration_);
}

void Repeat::restartInner() {
    inner_.state = State::Idle;
    enter(inner_, target_);
}

void Repeat::updateAt(double time) {
    Node* node = target_;
    if (!node || times_ == 0) return;
    auto stopped = [&] { return target_ != node; };
    const double d = inner_.length;

    if (d <= kActionTimeEpsilon) {
        // An instant cycle: endless repeats run one per step, counted ones all at once.
        if (endless_) {
            if (time <= lastTime_) return;
            lastTime_ = time;
            if (cycle_ > 0) restartInner();
            enter(inner_, node);
            inner_.action->updateAt(0);
            if (stopped()) return;
            leave(inner_);
            ++cycle_;
            return;
        }
        // A counted repeat of something taking no time is a finite loop; a count this
        // large would hang the frame, so it is held to a sane number.
        constexpr unsigned kMaxInstantCycles = 100000;
        const unsigned count = std::min(times_, kMaxInstantCycles);
        if (count < times_ && cycle_ == 0)
            logError("Repeat: %u repeats of an instant action; running %u", times_, count);
        while (cycle_ < count) {
            if (cycle_ > 0) restartInner();
            enter(inner_, node);
            inner_.action->updateAt(0);
            if (stopped()) return;
            ++cycle_;
            if (cycle_ < count) leave(inner_);
        }
        return;
    }

    // Cycles wholly behind `time`; the last cycle of a counted repeat takes any
    // overshoot.
    double behind = std::floor((time + kActionTimeEpsilon) / d);
    unsigned long long want = behind > 0 ? static_cast<unsigned long long>(behind) : 0;
    if (!endless_) want = std::min<unsigned long long>(want, times_ - 1ull);
    while (cycle_ < want) {
        enter(inner_, node);
        inner_.action->updateAt(d);
        if (stopped()) return;
        leave(inner_);
        ++cycle_;
        // The next cycle starts from where this one left the node.
        restartInner();
    }
    enter(inner_, node);
    inner_.action->updateAt(snap(time - static_cast<double>(cycle_) * d, d));
}

// ----------------------------------------------------------------------------- speed

Speed* Speed::create(ActionInterval* action, float speed) {
    if (!action) {
        logError("Speed: no action to run; no action made");
        return nullptr;
    }
    auto* s = new Speed();
    s->inner_ = RefPtr<ActionInterval>::retain(action);
    s->setSpeed(speed);
    s->autorelease();
    return s;
}

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void Speed::stop() {
    inner_->stop();
    Action::stop();
}

void Speed::step(float dt) { inner_->step(dt * speed_); }

bool Speed::isDone() const { return inner_->isDone(); }

}  // namespace tw
