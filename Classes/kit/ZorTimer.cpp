/*
 * Passes each scheduling call on to the node it concerns and quietly does nothing when that node
 * is null. The node keeps the schedule, so nothing is remembered here, and the member-function
 * templates in the header end in these selector forms. To stop a callback, give ZorUnschedule the
 * node and selector it was scheduled with.
 */
#include "kit/ZorTimer.h"

void ZorTimer::ZorSchedule(tw::Node* node, tw::ScheduleSelector selector) {
    if (node) node->schedule(selector);
}

void ZorTimer::ZorSchedule(tw::Node* node, tw::ScheduleSelector selector, float interval) {
    if (node) node->schedule(selector, interval);
}

// A repeat of 2 gives 3 calls in all.
void ZorTimer::ZorSchedule(tw::Node* node, tw::ScheduleSelector selector, float interval, unsigned repeat,
                           float delay) {
    if (node) node->schedule(selector, interval, repeat, delay);
}

void ZorTimer::ZorScheduleOnce(tw::Node* node, tw::ScheduleSelector selector, float delay) {
    if (node) node->scheduleOnce(selector, delay);
}

void ZorTimer::ZorUnschedule(tw::Node* node, tw::ScheduleSelector selector) {
    if (node) node->unschedule(selector);
}

void ZorTimer::ZorUnscheduleAllSelectors(tw::Node* node) {
    if (node) node->unscheduleAllSelectors();
}

void ZorTimer::ZorPauseSchedulerAndActions(tw::Node* node) {
    if (node) node->pauseSchedulerAndActions();
}

void ZorTimer::ZorResumeSchedulerAndActions(tw::Node* node) {
    if (node) node->resumeSchedulerAndActions();
}

void ZorTimer::ZorScheduleUpdate(tw::Node* node) {
    if (node) node->scheduleUpdate();
}

void ZorTimer::ZorUnscheduleUpdate(tw::Node* node) {
    if (node) node->unscheduleUpdate();
}

// Calls update once, right away, with the given dt; nothing is scheduled here.
void ZorTimer::ZorUpdate(tw::Node* node, float dt) {
    if (node) node->update(dt);
}
