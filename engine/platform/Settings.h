#pragma once
// The persistent key-value store: a few typed values by key, kept in a small XML file in
// the per-user config folder and written atomically (temporary file, fsync, rename), so
// a crash or a kill in the middle of a flush leaves either the old file or the new one.
//
// A missing file is a fresh store. A file that cannot be read is logged, kept aside for
// whoever wants to look at it ("<name>.corrupt"; "<name>.too-large" past 1 MiB, which no
// store of a few values comes near; "<name>.not-a-file" for a FIFO, a device or a folder
// in its place, which is never read), and replaced by the current values (the defaults)
// on the next flush. Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "engine/base/EventLog.h"

namespace tw {

using SettingValue = std::variant<bool, int64_t, double, std::string>;

class Settings {
public:
    // The largest file read.
    static constexpr size_t kMaxFileBytes = size_t(1) << 20;

    // The process-wide store, opened on first use at `defaultPath()` unless the host
    // named another file with `useFile` before that.
    static Settings& instance();
    // Points the shared store at another file; values not yet flushed are dropped.
    static void useFile(const std::string& path);
    // $XDG_CONFIG_HOME/tumblewick/settings.xml, else ~/.config/tumblewick/settings.xml.
    static std::string defaultPath();

    // A store of its own on `path` (tests, tools). The file is read at once.
    explicit Settings(std::string path);
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;
    ~Settings() = default;

    // A missing key, or one of a type that cannot stand for the asked one, gives the
    // fallback. Numbers convert between each other; bools read as 0 or 1.
    bool getBool(const std::string& key, bool fallback = false) const;
    int getInt(const std::string& key, int fallback = 0) const;
    int64_t getInt64(const std::string& key, int64_t fallback = 0) const;
    float getFloat(const std::string& key, float fallback = 0) const;
    double getDouble(const std::string& key, double fallback = 0) const;
    std::string getString(const std::string& key, const std::string& fallback = {}) const;
    bool contains(const std::string& key) const { return values_.count(key) != 0; }

    // Each set records a "settings" event; the value reaches the disk on `flush`.
    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int64_t value);
    void setFloat(const std::string& key, float value);
    void setDouble(const std::string& key, double value);
    void setString(const std::string& key, const std::string& value);
    void remove(const std::string& key);

    // Writes the file if anything changed since it was read or last written. Returns
    // false (and logs) when the disk refused; the values stay in memory for a retry.
    bool flush();

    // Everything stored, by key (the driver's dump).
    const std::map<std::string, SettingValue>& all() const { return values_; }
    const std::string& path() const { return path_; }

private:
    void load();
    // Moves the file to `path_ + suffix`, logs why, and has the next flush write defaults.
    void keepAside(const std::string& what, const char* suffix);
    void set(const std::string& key, SettingValue value);

    std::string path_;
    std::map<std::string, SettingValue> values_;
    bool dirty_ = false;
};

// For dumps and events.
EventValue toEventValue(const SettingValue& v);

}  // namespace tw
