#pragma once
// The engine's log. Lines go to stderr and to every attached sink (the headless driver
// records them as events; tests capture them).
#include <functional>
#include <string>
#include <vector>

namespace tw {

enum class LogPriority { Info, Error };

void logInfo(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logLine(LogPriority priority, const std::string& text);

// Fixed prefix of every assertion message.
inline constexpr const char* kAssertPrefix = "Assert failed: ";

// Reports a broken expectation: the message with the assertion prefix, then an
// error-priority line naming file, function and line. Execution carries on.
void assertReport(const std::string& message, const char* file, const char* function, int line);

#define TW_ASSERT(cond, msg)                                              \
    do {                                                                  \
        if (!(cond)) ::tw::assertReport((msg), __FILE__, __func__, __LINE__); \
    } while (0)

using LogSink = std::function<void(LogPriority, const std::string&)>;
// Returns an id for removeLogSink.
int addLogSink(LogSink sink);
void removeLogSink(int id);
// Whether lines are also echoed to stderr (on by default; the driver and tests may mute it).
void setLogEcho(bool echo);

// Collects log lines for the lifetime of the object (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& needle) const;
    size_t count(const std::string& needle) const;
    void clear() { lines_.clear(); }

private:
    int id_;
    std::vector<std::string> lines_;
};

}  // namespace tw
