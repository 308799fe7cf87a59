#pragma once
// Scheduling on a node: the node's own scheduler entries, so its callbacks pause while
// it is off the scene and end when it is cleaned up.
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

class ZorTimer {
public:
    // Every frame until unscheduled.
    static void ZorSchedule(tw::Node* node, tw::ScheduleSelector selector);
    // Every `interval` seconds, without end.
    static void ZorSchedule(tw::Node* node, tw::ScheduleSelector selector, float interval);
    // First call after `delay` (after `interval` when delay is 0), then every `interval`;
    // repeat + 1 calls in all, tw::kRepeatForever for no end.
    static void ZorSchedule(tw::Node* node, tw::ScheduleSelector selector, float interval, unsigned repeat,
                            float delay);
    static void ZorScheduleOnce(tw::Node* node, tw::ScheduleSelector selector, float delay);
    static void ZorUnschedule(tw::Node* node, tw::ScheduleSelector selector);
    static void ZorUnscheduleAllSelectors(tw::Node* node);
    static void ZorPauseSchedulerAndActions(tw::Node* node);
    static void ZorResumeSchedulerAndActions(tw::Node* node);
    static void ZorScheduleUpdate(tw::Node* node);
    static void ZorUnscheduleUpdate(tw::Node* node);
    static void ZorUpdate(tw::Node* node, float dt);

    // The same, taking a scene's member function directly (`&Phase1_View::road_scroll`).
    template <class T>
    static void ZorSchedule(tw::Node* node, void (T::*selector)(float)) {
        ZorSchedule(node, tw::scheduleSelector(selector));
    }
    template <class T>
    static void ZorSchedule(tw::Node* node, void (T::*selector)(float), float interval) {
        ZorSchedule(node, tw::scheduleSelector(selector), interval);
    }
    template <class T>
    static void ZorSchedule(tw::Node* node, void (T::*selector)(float), float interval, unsigned repeat,
                            float delay) {
        ZorSchedule(node, tw::scheduleSelector(selector), interval, repeat, delay);
    }
    template <class T>
    static void ZorScheduleOnce(tw::Node* node, void (T::*selector)(float), float delay) {
        ZorScheduleOnce(node, tw::scheduleSelector(selector), delay);
    }
    template <class T>
    static void ZorUnschedule(tw::Node* node, void (T::*selector)(float)) {
        ZorUnschedule(node, tw::scheduleSelector(selector));
    }
};
