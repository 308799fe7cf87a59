/*
 * Formats messages and hands each finished line to stderr and to the attached sinks. The
 * printf-style entry points expand their arguments through vformat and pass the text to logLine,
 * where delivery takes place. The sink list, the echo flag and the next id sit in one shared state
 * behind a mutex.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace tw {
namespace {

struct SinkEntry {
    int id;
    LogSink sink;
};

struct LogState {
    std::mutex mutex;
    std::vector<SinkEntry> sinks;
    int nextId = 1;
    bool echo = true;
};

LogState& state() {
    static LogState s;
    return s;
}

std::string vformat(const char* fmt, va_list ap) {
    char buf[1024];
    va_list copy;
    // The first vsnprintf uses up the list it is given, so it works on a copy and `ap` stays fresh
    // for a second pass.
    va_copy(copy, ap);
    int n = std::vsnprintf(buf, sizeof buf, fmt, copy);
    va_end(copy);
    if (n < 0) return {};
    if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
    // n leaves out the terminator: 1023 characters still fit in buf, 1024 come here. The extra
    // byte takes the terminator and is trimmed afterwards.
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), fmt, ap);
    out.resize(static_cast<size_t>(n));
    return out;
}

}  // namespace

void logLine(LogPriority priority, const std::string& text) {
    auto& s = state();
    std::vector<SinkEntry> sinks;
    bool echo;
    {
        // The lock covers just the copying. Sinks run unlocked, so one that logs or changes the
        // sink list does not deadlock; such a change counts from the next line on.
        std::lock_guard<std::mutex> lock(s.mutex);
        sinks = s.sinks;
        echo = s.echo;
    }
    if (echo) std::fprintf(stderr, "%s%s\n", priority == LogPriority::Error ? "error: " : "", text.c_str());
    for (auto& e : sinks) e.sink(priority, text);
}

void logInfo(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text = vformat(fmt, ap);
    va_end(ap);
    logLine(LogPriority::Info, text);
}

void logError(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text = vformat(fmt, ap);
    va_end(ap);
    logLine(LogPriority::Error, text);
}

void assertReport(const std::string& message, const char* file, const char* function, int line) {
    // Goes through logLine, not logInfo, so a percent sign in the message is not read as a format.
    logLine(LogPriority::Info, std::string(kAssertPrefix) + message);
    logError("Assertion in %s, function %s, line %d", file, function, line);
}

int addLogSink(LogSink sink) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    int id = s.nextId++;
    s.sinks.push_back({id, std::move(sink)});
    return id;
}

void removeLogSink(int id) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::erase_if(s.sinks, [id](const SinkEntry& e) { return e.id == id; });
}

void setLogEcho(bool echo) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.echo = echo;
}

LogCapture::LogCapture() {
    // The sink holds `this`, so the destructor has to detach it.
    id_ = addLogSink([this](LogPriority, const std::string& t) { lines_.push_back(t); });
}
LogCapture::~LogCapture() { removeLogSink(id_); }

bool LogCapture::contains(const std::string& needle) const { return count(needle) > 0; }
size_t LogCapture::count(const std::string& needle) const {
    size_t n = 0;
    // Counts matching lines, not occurrences: a line holding the needle twice adds one.
    for (auto& l : lines_)
        if (l.find(needle) != std::string::npos) ++n;
    return n;
}

}  // namespace tw
