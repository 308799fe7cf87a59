/*
 * Runs callbacks bound to a target, either per frame by priority or on timers keyed by selector or
 * string. The schedule calls add entries, update() walks the per-frame updates first and then the
 * timers, and sweep() drops the dead ones. Removing during a pass only marks an entry, because
 * update() is still indexing the vectors and holding Timer pointers; the sweep at its end frees
 * them. Entries added during a pass are marked fresh and wait for the next one. Targets are kept
 * as plain pointers, so they must be unscheduled before they die.
 */
#include "engine/scene/Scheduler.h"

#include <algorithm>

#include "engine/scene/FrozenScenes.h"
#include "engine/scene/Node.h"

namespace tw {
namespace {
// Frames of 1/60 s summed in floating point fall a hair short of round intervals;
// this keeps "0.5 s" at exactly 30 frames.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

Scheduler::Scheduler() {
    timers_.reserve(64);
    updates_.reserve(64);
}

// The vector holds owning raw pointers, so its own destruction would leak the timers; marking and
// sweeping deletes them.
Scheduler::~Scheduler() { unscheduleEverything(); sweep(); }

// A null `key` means search by selector, otherwise by string among timers without a selector.
// Removed timers are skipped, so a callback can unschedule and schedule again in one pass while
// the old entry still awaits the sweep.
Scheduler::Timer* Scheduler::findTimer(const Ref* target, ScheduleSelector sel, const std::string* key) {
    for (Timer* t : timers_) {
        if (t->removed || t->target != target) continue;
        if (key ? (t->key == *key && !t->sel) : (t->sel == sel)) return t;
    }
    return nullptr;
}

const Scheduler::Timer* Scheduler::findTimer(const Ref* target, ScheduleSelector sel,
                                             const std::string* key) const {
    return const_cast<Scheduler*>(this)->findTimer(target, sel, key);
}

void Scheduler::schedule(Ref* target, ScheduleSelector sel, float interval, unsigned repeat, float delay,
                         bool paused) {
    if (!target || !sel) return;
    if (Timer* t = findTimer(target, sel, nullptr)) {
        // Elapsed time carries over: 0.4 s into a 1 s interval, a change to 0.5 s makes the next
        // call due in 0.1 s. The new repeat, delay and paused arguments are ignored.
        t->interval = interval;
        return;
    }
    auto* t = new Timer;
    t->target = target;
    t->sel = sel;
    t->interval = interval;
    t->repeat = repeat;
    t->delay = delay;
    t->useDelay = delay > 0;
    // A target paused earlier passes its pause on to timers added later, until resumeTarget().
    t->paused = paused || isTargetPaused(target);
    t->fresh = updating_;
    timers_.push_back(t);
}

void Scheduler::schedule(Ref* target, const std::string& key, std::function<void(float)> fn, float interval,
                         unsigned repeat, float delay, bool paused) {
    if (!target || !fn) return;
    if (Timer* t = findTimer(target, nullptr, &key)) {
        t->interval = interval;
        return;
    }
    auto* t = new Timer;
    t->target = target;
    t->key = key;
    t->fn = std::move(fn);
    t->interval = interval;
    t->repeat = repeat;
    t->delay = delay;
    t->useDelay = delay > 0;
    t->paused = paused || isTargetPaused(target);
    t->fresh = updating_;
    timers_.push_back(t);
}

void Scheduler::unschedule(Ref* target, ScheduleSelector sel) {
    if (Timer* t = findTimer(target, sel, nullptr)) {
        // One match is enough, since schedule() never adds a second live timer for the same target
        // and selector.
        t->removed = true;
        needsSweep_ = true;
    }
    if (!updating_) sweep();
}

void Scheduler::unschedule(Ref* target, const std::string& key) {
    if (Timer* t = findTimer(target, nullptr, &key)) {
        t->removed = true;
        needsSweep_ = true;
    }
    if (!updating_) sweep();
}

bool Scheduler::isScheduled(const Ref* target, ScheduleSelector sel) const {
    return findTimer(target, sel, nullptr) != nullptr;
}

bool Scheduler::isScheduled(const Ref* target, const std::string& key) const {
    return findTimer(target, nullptr, &key) != nullptr;
}

void Scheduler::scheduleUpdate(Node* target, int priority, bool paused) {
    if (!target) return;
    for (auto& u : updates_) {
        if (u.target == target && !u.removed) return;
    }
    Update u;
    u.target = target;
    u.priority = priority;
    u.paused = paused || isTargetPaused(target);
    u.fresh = updating_;
    // Stable by priority: after every entry of the same or lower priority.
    auto it = std::upper_bound(updates_.begin(), updates_.end(), priority,
                               [](int p, const Update& e) { return p < e.priority; });
    updates_.insert(it, u);
}

void Scheduler::unscheduleUpdate(Ref* target) {
    for (auto& u : updates_) {
        if (u.target == target && !u.removed) {
            u.removed = true;
            needsSweep_ = true;
        }
    }
    if (!updating_) sweep();
}

bool Scheduler::hasUpdate(const Ref* target) const {
    for (auto& u : updates_)
        if (u.target == target && !u.removed) return true;
    return false;
}

void Scheduler::unscheduleAll(Ref* target) {
    for (Timer* t : timers_) {
        if (t->target == target && !t->removed) {
            t->removed = true;
            needsSweep_ = true;
        }
    }
    // This also sweeps the timers marked above when no pass is running, so no sweep is needed
    // here.
    unscheduleUpdate(target);
    // The pause is forgotten too: what is scheduled on this target afterwards starts running
    // unless asked to be paused.
    std::erase(pausedTargets_, target);
}

void Scheduler::unscheduleEverything() {
    for (Timer* t : timers_) t->removed = true;
    for (auto& u : updates_) u.removed = true;
    pausedTargets_.clear();
    needsSweep_ = true;
    if (!updating_) sweep();
}

// The target is remembered even when it has no entries yet, so that later ones start paused. The
// flags take effect at once: an entry whose turn has not come in the current pass is skipped.
void Scheduler::pauseTarget(Ref* target) {
    if (!isTargetPaused(target)) pausedTargets_.push_back(target);
    for (Timer* t : timers_)
        if (t->target == target) t->paused = true;
    for (auto& u : updates_)
        if (u.target == target) u.paused = true;
}

// Also lifts a pause that was given as an argument when scheduling, as both end up in the same
// flag.
void Scheduler::resumeTarget(Ref* target) {
    std::erase(pausedTargets_, target);
    for (Timer* t : timers_)
        if (t->target == target) t->paused = false;
    for (auto& u : updates_)
        if (u.target == target) u.paused = false;
}

bool Scheduler::isTargetPaused(const Ref* target) const {
    return std::find(pausedTargets_.begin(), pausedTargets_.end(), target) != pausedTargets_.end();
}

// Entries awaiting the sweep are left out; paused ones count.
size_t Scheduler::timerCount() const {
    size_t n = 0;
    for (Timer* t : timers_) n += t->removed ? 0 : 1;
    for (auto& u : updates_) n += u.removed ? 0 : 1;
    return n;
}

void Scheduler::fire(Timer& t, double elapsed) {
    if (t.sel)
        (t.target->*t.sel)(static_cast<float>(elapsed));
    else
        t.fn(static_cast<float>(elapsed));
}

void Scheduler::update(float dtIn) {
    // Time is summed in double, and the scale applies to updates and timers alike.
    const double dt = static_cast<double>(dtIn) * timeScale_;
    updating_ = true;
    // Asked afresh for every entry: a callback may freeze its own scene (by asking for
    // another), and nothing of that scene runs after it.
    auto frozen = [this](const Ref* target) { return frozen_ && !frozen_->empty() && frozen_->holds(target); };

    // Updates by priority. Index loops: callbacks may add entries.
    for (size_t i = 0; i < updates_.size(); ++i) {
        if (updates_[i].removed || updates_[i].paused || updates_[i].fresh) continue;
        if (frozen(updates_[i].target)) continue;
        updates_[i].target->update(static_cast<float>(dt));
    }

    for (size_t i = 0; i < timers_.size(); ++i) {
        Timer* t = timers_[i];
        if (t->removed || t->paused || t->fresh) continue;
        if (frozen(t->target)) continue;
        // Reached only by timers that are neither paused, fresh nor frozen, so those gain no time.
        t->elapsed += dt;
        const bool forever = t->repeat == kRepeatForever;
        if (t->useDelay) {
            if (t->elapsed + kTimeEpsilon < t->delay) continue;
            double e = t->elapsed;
            // What runs past the delay counts toward the first interval: with a delay of 0.5 and
            // 0.51 elapsed, the callback is told 0.51 and 0.01 stays. Elapsed is settled before
            // fire(), so the callback sees a timer already moved on.
            t->elapsed -= t->delay;
            t->useDelay = false;
            ++t->timesExecuted;
            fire(*t, e);
        } else {
            if (t->elapsed + kTimeEpsilon < t->interval) continue;
            double e = t->elapsed;
            // Here the overshoot is dropped, not carried over; the callback receives the full time
            // since the last call instead.
            t->elapsed = 0;
            ++t->timesExecuted;
            fire(*t, e);
        }
        // The callback may have unscheduled this timer (or everything).
        if (!t->removed && !forever && t->timesExecuted > t->repeat) {
            // With a repeat of 2, the count reaches 3 on the third call and 3 > 2 retires the
            // timer, giving repeat + 1 calls.
            t->removed = true;
            needsSweep_ = true;
        }
    }

    updating_ = false;
    // Cleared only after both loops, so that an entry added by any callback of this pass sits out
    // the whole of it.
    for (Timer* t : timers_) t->fresh = false;
    for (auto& u : updates_) u.fresh = false;
    sweep();
}

// Must not run while update() is looping: it deletes timers and shifts indices. Without marked
// entries it costs one test.
void Scheduler::sweep() {
    if (!needsSweep_) return;
    needsSweep_ = false;
    std::erase_if(timers_, [](Timer* t) {
        if (!t->removed) return false;
        delete t;
        return true;
    });
    std::erase_if(updates_, [](const Update& u) { return u.removed; });
}

}  // namespace tw
