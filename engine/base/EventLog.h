#pragma once
// What happened, in order, for the headless driver's dumps and for tests: sounds played,
// host calls made, HTTP requests, settings written, message boxes, log lines. Services
// record here whether or not anyone reads; the driver takes the events at each dump.
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tw {

using EventValue = std::variant<std::nullptr_t, bool, int64_t, double, std::string>;

struct Event {
    double t = 0;      // simulated seconds (the engine clock)
    std::string kind;  // "log", "sound", "host", "http", "settings", "message_box", ...
    std::vector<std::pair<std::string, EventValue>> fields;

    const EventValue* field(const std::string& name) const {
        for (auto& [k, v] : fields)
            if (k == name) return &v;
        return nullptr;
    }
    std::string text(const std::string& name) const {
        auto* v = field(name);
        return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : std::string();
    }
};

class EventLog {
public:
    static EventLog& instance();

    // Off by default so that a long desktop session does not grow without bound; the
    // driver and tests switch it on.
    void setEnabled(bool on);
    bool enabled() const;
    void record(std::string kind, std::vector<std::pair<std::string, EventValue>> fields);
    // Everything since the previous take, in order.
    std::vector<Event> take();
    // A copy without taking (tests).
    std::vector<Event> peek() const;
    void clear();

private:
    EventLog() = default;
    mutable std::mutex mutex_;
    std::vector<Event> events_;
    bool enabled_ = false;
};

}  // namespace tw
