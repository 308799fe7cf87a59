#pragma once
// Per-target callbacks: every frame, every interval (with repeat count and first delay),
// once after a delay, and the per-frame `update` of nodes, ordered by priority.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Repeat.h"

namespace tw {

class FrozenScenes;
class Node;

class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Calls (target->*sel)(elapsed) every `interval` seconds (every frame for 0); the
    // first call comes after `delay` (after `interval` when delay is 0); `repeat` + 1
    // calls in all, kRepeatForever for no end. Scheduling a selector that is already
    // scheduled on the target only changes its interval.
    void schedule(Ref* target, ScheduleSelector sel, float interval, unsigned repeat, float delay,
                  bool paused);
    void schedule(Ref* target, ScheduleSelector sel, float interval, bool paused) {
        schedule(target, sel, interval, kRepeatForever, 0, paused);
    }
    // A keyed function callback, for engine internals that are not member selectors.
    void schedule(Ref* target, const std::string& key, std::function<void(float)> fn, float interval,
                  unsigned repeat, float delay, bool paused);
    void unschedule(Ref* target, ScheduleSelector sel);
    void unschedule(Ref* target, const std::string& key);
    bool isScheduled(const Ref* target, ScheduleSelector sel) const;
    bool isScheduled(const Ref* target, const std::string& key) const;

    // Calls target->update(dt) every frame; lower priorities first.
    void scheduleUpdate(Node* target, int priority, bool paused);
    void unscheduleUpdate(Ref* target);
    bool hasUpdate(const Ref* target) const;

    // Removes every callback and the update of the target.
    void unscheduleAll(Ref* target);
    // Drops everything (director reset).
    void unscheduleEverything();

    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(const Ref* target) const;

    // Number of active timers and updates (for dumps and tests).
    size_t timerCount() const;

    // Advances every callback by dt. Callbacks added while it runs are first called
    // on the next frame; callbacks removed while it runs are not called again.
    void update(float dt);

    // Time scale applied to dt (1 normally).
    void setTimeScale(float s) { timeScale_ = s; }

    // The scenes whose callbacks and updates update() passes over (the stage's, see
    // FrozenScenes.h): they neither run nor count time while frozen. Null: none.
    void setFrozenScenes(const FrozenScenes* frozen) { frozen_ = frozen; }

private:
    struct Timer {
        Ref* target = nullptr;
        ScheduleSelector sel = nullptr;
        std::string key;
        std::function<void(float)> fn;
        double interval = 0;
        double delay = 0;
        double elapsed = 0;
        unsigned repeat = kRepeatForever;
        unsigned timesExecuted = 0;
        bool useDelay = false;
        bool paused = false;
        bool removed = false;
        bool fresh = true;  // added during the current update pass
    };
    struct Update {
        Node* target = nullptr;
        int priority = 0;
        bool paused = false;
        bool removed = false;
        bool fresh = true;
    };

    Timer* findTimer(const Ref* target, ScheduleSelector sel, const std::string* key);
    const Timer* findTimer(const Ref* target, ScheduleSelector sel, const std::string* key) const;
    void fire(Timer& t, double elapsed);
    void sweep();

    std::vector<Timer*> timers_;
    std::vector<Update> updates_;
    std::vector<const Ref*> pausedTargets_;
    bool updating_ = false;
    bool needsSweep_ = false;
    float timeScale_ = 1.0f;
    const FrozenScenes* frozen_ = nullptr;
};

}  // namespace tw
