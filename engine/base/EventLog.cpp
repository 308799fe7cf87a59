/*
 * Keeps a process-wide list of events, each stamped with the engine clock, and adds to it only
 * while recording is on. One mutex guards both the list and the switch. take hands the list over
 * and leaves it empty, while peek copies it.
 */
#include "engine/base/EventLog.h"

#include "engine/base/Clock.h"

namespace tw {

EventLog& EventLog::instance() {
    static EventLog log;
    return log;
}

// Switching off keeps the events already recorded.
void EventLog::setEnabled(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    enabled_ = on;
}

bool EventLog::enabled() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return enabled_;
}

void EventLog::record(std::string kind, std::vector<std::pair<std::string, EventValue>> fields) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!enabled_) return;
    events_.push_back({Clock::now(), std::move(kind), std::move(fields)});
}

std::vector<Event> EventLog::take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Event> out;
    out.swap(events_);
    return out;
}

std::vector<Event> EventLog::peek() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

void EventLog::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
}

}  // namespace tw
