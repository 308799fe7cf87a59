/*
 * Keeps typed values in a map that mirrors an XML file: load fills the map, the getters read it
 * with conversions, the setters change it, and flush writes it back. Changes are tracked by one
 * dirty flag, which set, remove and keepAside raise and which a finished flush or a new load
 * lowers. Loading is all or nothing, so one bad entry rejects the whole file, which is then moved
 * aside. The shared store is built from the path that useFile left behind, so useFile comes before
 * instance. Nothing is written on destruction, so whatever is not flushed is lost.
 */
#include "engine/platform/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <pugixml.hpp>
#include <sstream>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/PropertyList.h"

namespace tw {
namespace {

constexpr const char* kRoot = "settings";
constexpr const char* kEntry = "value";

// A function-local static is built on its first call, so the store can be reached even while other
// statics are being initialised.
std::unique_ptr<Settings>& sharedStore() {
    static std::unique_ptr<Settings> store;
    return store;
}
std::string& sharedPath() {
    static std::string path;
    return path;
}

// The cut is at the last slash: "/x/y.xml" gives "/x", "/y.xml" gives "/" and "y.xml" gives ".".
// The last two are also where the recursion in makeFolders ends.
std::string folderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Works from the far end back: for "/a/b/c" with only "/a" present, it recurses to "/a", then
// makes "/a/b" and "/a/b/c" as the calls return. The mode 0700 applies only to folders made here;
// existing ones keep theirs.
bool makeFolders(const std::string& folder) {
    if (folder.empty() || folder == "/" || folder == ".") return true;
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    if (!makeFolders(folderOf(folder))) return false;
    // EEXIST counts as success because another process may have made the folder since the stat
    // above.
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// write may take fewer bytes than it was given, so the loop moves on by what was taken. An
// interrupted call is tried again; a result of zero counts as failure, which keeps the loop from
// spinning.
bool writeAll(int fd, const std::string& data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Seventeen significant digits are enough for any finite double to read back exactly; 0.1 is
// written as 0.10000000000000001.
std::string formatDouble(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// 0.2f stored as the double 0.2, not 0.20000000298...
double fromFloat(float v) {
    // Nine digits always bring a float back, seven are shorter but may not, so the short form is
    // used only if it returns the same float. 0.2f passes with "0.2"; 16777216 at seven digits
    // becomes 16777220, so the nine-digit value is returned.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    double d = std::strtod(buf, nullptr);
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
    double shortD = std::strtod(buf, nullptr);
    return static_cast<float>(shortD) == v ? shortD : d;
}

// True when `s` can stand in the file as it is: well-formed UTF-8 of characters XML 1.0
// allows, and none that a reader would change (a CR in text becomes LF; tabs and line
// breaks in an attribute become spaces). Anything else (a control character or stray
// bytes from a hand-edited file, a NUL from the game) goes in base64 instead, so that
// the file stays XML a strict reader takes and every byte comes back.
bool standsAsText(const std::string& s, bool inAttribute) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            if (c < 0x20 && (inAttribute || (c != '\t' && c != '\n'))) return false;
            ++p;
            continue;
        }
        int more = c >= 0xf0 && c <= 0xf4 ? 3 : c >= 0xe0 ? 2 : c >= 0xc2 && c < 0xe0 ? 1 : -1;
        // A sequence cut short by the end of the string fails here, which keeps the p[i] reads
        // below inside the buffer.
        if (more < 0 || end - p <= more) return false;
        // The mask keeps the payload bits of the lead byte. For c3 a9, more is 1 and the mask
        // 0x1f, so cp starts as 3 and becomes (3 << 6) | 0x29 = 0xe9.
        uint32_t cp = c & (0x3f >> more);
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3f);
        }
        // Overlong forms, surrogates, past U+10FFFF, and the two non-characters XML excludes.
        if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10ffff)) ||
            (cp >= 0xd800 && cp <= 0xdfff) || cp == 0xfffe || cp == 0xffff)
            return false;
        p += more + 1;
    }
    return true;
}

// On failure `why` holds the reason and the key may already be set, so the caller must use the
// outputs only when this returns true. An entry with both key attributes takes the base64 one.
bool parseEntry(const pugi::xml_node& node, std::string& key, SettingValue& value, std::string& why) {
    key = node.attribute("key").as_string();
    std::string type = node.attribute("type").as_string();
    std::string text = node.child_value();
    if (auto coded = node.attribute("key-base64")) {
        auto decoded = plist::decodeBase64(coded.as_string());
        if (!decoded) {
            why = "an entry's key-base64 is not base64";
            return false;
        }
        key = *decoded;
    } else if (!node.attribute("key")) {
        why = "an entry has no key";
        return false;
    }
    if (type == "bool") {
        if (text != "true" && text != "false") {
            why = "\"" + key + "\" is not true or false";
            return false;
        }
        value = text == "true";
    } else if (type == "int") {
        // strtoll sets errno on overflow but does not clear it on success, so a leftover ERANGE
        // would reject a good number.
        errno = 0;
        char* end = nullptr;
        long long n = std::strtoll(text.c_str(), &end, 10);
        // `end` must reach the terminator: "12x" stops at the x and is refused.
        if (text.empty() || *end || errno == ERANGE) {
            why = "\"" + key + "\" is not an integer";
            return false;
        }
        // long long and int64_t are distinct types on some platforms; the cast names the variant's
        // alternative exactly.
        value = static_cast<int64_t>(n);
    } else if (type == "double") {
        char* end = nullptr;
        double d = std::strtod(text.c_str(), &end);
        // Range is not checked as it is for integers: strtod may report ERANGE for a subnormal,
        // which is a value flush can write.
        if (text.empty() || *end) {
            why = "\"" + key + "\" is not a number";
            return false;
        }
        value = d;
    } else if (type == "string") {
        if (std::strcmp(node.attribute("encoding").as_string(), "base64") == 0) {
            auto decoded = plist::decodeBase64(text);
            if (!decoded) {
                why = "\"" + key + "\" is not base64";
                return false;
            }
            text = std::move(*decoded);
        }
        value = text;
    } else {
        why = "\"" + key + "\" has the unknown type \"" + type + "\"";
        return false;
    }
    return true;
}

}  // namespace

// The lambda's return type is spelled out because std::visit needs the same type from every
// alternative.
EventValue toEventValue(const SettingValue& v) {
    return std::visit([](const auto& x) -> EventValue { return x; }, v);
}

// The reference is good only until the next useFile, which destroys the store behind it.
Settings& Settings::instance() {
    auto& store = sharedStore();
    if (!store) store = std::make_unique<Settings>(sharedPath().empty() ? defaultPath() : sharedPath());
    return *store;
}

void Settings::useFile(const std::string& path) {
    sharedPath() = path;
    sharedStore().reset();
}

std::string Settings::defaultPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // A relative XDG_CONFIG_HOME is ignored, as the XDG rules ask. With no HOME either, the path
    // starts at the working directory.
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : ".") + "/.config";
    }
    return base + "/tumblewick/settings.xml";
}

Settings::Settings(std::string path) : path_(std::move(path)) { load(); }

void Settings::load() {
    values_.clear();
    // Must come before the read, since keepAside raises the flag again for a damaged file.
    dirty_ = false;
    FileRead file = readRegularFile(path_, kMaxFileBytes);
    switch (file.status) {
        case FileRead::Status::Ok: break;
        // The flag stays down, so a flush creates no file until a value is set.
        case FileRead::Status::Missing: return;
        case FileRead::Status::Failed:
            logError("Settings file %s cannot be read (%s); starting fresh", path_.c_str(), std::strerror(file.error));
            // The file stays where it is and the flag stays down, so a flush leaves it alone until
            // some value changes.
            return;
        case FileRead::Status::NotRegular:
            // Renaming needs no open, so a FIFO without a writer cannot block here.
            keepAside(file.kind + ", not a regular file", ".not-a-file");
            return;
        case FileRead::Status::TooLarge:
            keepAside("larger than 1 MiB (" + std::to_string(file.size) + " bytes)", ".too-large");
            return;
    }
    const std::string& data = file.data;

    std::string why;
    // Entries gather here and reach values_ only when all have parsed, so a late error leaves no
    // half-loaded store.
    std::map<std::string, SettingValue> read;
    pugi::xml_document doc;
    if (data.empty()) {
        why = "the file is empty";
    } else if (auto r = doc.load_buffer(data.data(), data.size(), pugi::parse_default | pugi::parse_ws_pcdata); !r) {
        why = std::string("not XML: ") + r.description() + " at byte " + std::to_string(r.offset);
    } else if (std::strcmp(doc.document_element().name(), kRoot) != 0) {
        why = std::string("no <") + kRoot + "> element";
    } else {
        // Whitespace-only text is kept by the parse flags so that a string such as " " survives;
        // picking children by name skips the indentation between entries.
        for (auto node : doc.document_element().children(kEntry)) {
            std::string key;
            SettingValue value;
            if (!parseEntry(node, key, value, why)) break;
            // When a key appears twice, the later entry wins.
            read[key] = std::move(value);
        }
    }
    if (why.empty()) {
        values_ = std::move(read);
        return;
    }
    keepAside("corrupt (" + why + ")", ".corrupt");
}

void Settings::keepAside(const std::string& what, const char* suffix) {
    // Nothing of a damaged file is trusted, but nothing is thrown away either; moved out
    // of the way, it leaves the name free for the next flush to write good defaults to.
    const std::string aside = path_ + suffix;
    if (std::rename(path_.c_str(), aside.c_str()) == 0)
        logError("Settings file %s is %s; kept aside as %s, defaults in use", path_.c_str(), what.c_str(),
                 aside.c_str());
    else
        logError("Settings file %s is %s and could not be kept aside (%s); defaults in use", path_.c_str(),
                 what.c_str(), std::strerror(errno));
    dirty_ = true;
}

// Any nonzero number is true, 0.5 included. Strings are not interpreted: a stored "true" gives the
// fallback.
bool Settings::getBool(const std::string& key, bool fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* b = std::get_if<bool>(&it->second)) return *b;
    if (auto* i = std::get_if<int64_t>(&it->second)) return *i != 0;
    if (auto* d = std::get_if<double>(&it->second)) return *d != 0;
    return fallback;
}

int64_t Settings::getInt64(const std::string& key, int64_t fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* i = std::get_if<int64_t>(&it->second)) return *i;
    if (auto* b = std::get_if<bool>(&it->second)) return *b ? 1 : 0;
    // Casting a double outside the int64_t range is undefined, so NaN, infinities and anything
    // from 9.2e18 up, just under 2^63, give the fallback. The fraction is cut towards zero: -2.9
    // gives -2.
    if (auto* d = std::get_if<double>(&it->second))
        if (std::isfinite(*d) && std::fabs(*d) < 9.2e18) return static_cast<int64_t>(*d);
    return fallback;
}

int Settings::getInt(const std::string& key, int fallback) const {
    int64_t v = getInt64(key, fallback);
    // A value too wide for int gives the fallback instead of wrapping: 3000000000 is not turned
    // into a negative number.
    if (v < INT32_MIN || v > INT32_MAX) return fallback;
    return static_cast<int>(v);
}

double Settings::getDouble(const std::string& key, double fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* d = std::get_if<double>(&it->second)) return *d;
    // Integers beyond 2^53 may be rounded: 9007199254740993 reads as 9007199254740992.
    if (auto* i = std::get_if<int64_t>(&it->second)) return static_cast<double>(*i);
    if (auto* b = std::get_if<bool>(&it->second)) return *b ? 1 : 0;
    return fallback;
}

float Settings::getFloat(const std::string& key, float fallback) const {
    return static_cast<float>(getDouble(key, fallback));
}

std::string Settings::getString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return fallback;
}

void Settings::set(const std::string& key, SettingValue value) {
    // Recorded before the comparison, so setting an unchanged value still leaves an event. It also
    // has to precede the move of `value` below.
    EventLog::instance().record("settings", {{"key", key}, {"value", toEventValue(value)}});
    auto it = values_.find(key);
    // Variants are equal only if their types match too, so the integer 1 over a stored true counts
    // as a change.
    if (it != values_.end() && it->second == value) return;
    values_[key] = std::move(value);
    dirty_ = true;
}

void Settings::setBool(const std::string& key, bool value) { set(key, value); }
void Settings::setInt(const std::string& key, int64_t value) { set(key, value); }
void Settings::setFloat(const std::string& key, float value) { set(key, fromFloat(value)); }
void Settings::setDouble(const std::string& key, double value) { set(key, value); }
void Settings::setString(const std::string& key, const std::string& value) { set(key, value); }

void Settings::remove(const std::string& key) {
    // Removing an absent key does not cause a write.
    if (values_.erase(key)) dirty_ = true;
}

bool Settings::flush() {
    if (!dirty_) return true;
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    auto root = doc.append_child(kRoot);
    // The map is sorted by key, so the same values give the same file whatever order they were set
    // in.
    for (auto& [key, value] : values_) {
        auto node = root.append_child(kEntry);
        // A key with a NUL fails this test and goes to base64, so c_str() below cannot cut one
        // short.
        if (standsAsText(key, true))
            node.append_attribute("key") = key.c_str();
        else
            node.append_attribute("key-base64") = plist::encodeBase64(key).c_str();
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, bool>) {
                    node.append_attribute("type") = "bool";
                    node.text() = v ? "true" : "false";
                } else if constexpr (std::is_same_v<T, int64_t>) {
                    node.append_attribute("type") = "int";
                    node.text() = std::to_string(v).c_str();
                } else if constexpr (std::is_same_v<T, double>) {
                    node.append_attribute("type") = "double";
                    node.text() = formatDouble(v).c_str();
                } else {
                    node.append_attribute("type") = "string";
                    if (!standsAsText(v, false)) {
                        node.append_attribute("encoding") = "base64";
                        node.append_child(pugi::node_pcdata).set_value(plist::encodeBase64(v).c_str());
                    } else if (!v.empty()) {
                        node.append_child(pugi::node_pcdata).set_value(v.c_str());
                    }
                }
            },
            value);
    }
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    std::string data = out.str();

    std::string folder = folderOf(path_);
    if (!makeFolders(folder)) {
        logError("Settings: cannot make the folder %s (%s); not saved", folder.c_str(), std::strerror(errno));
        return false;
    }
    // The new content goes to a temporary file that is made durable before it takes the
    // real name: a reader sees the old file or the new one, never a half-written one.
    std::string tmp = path_ + ".tmp";
    // O_TRUNC clears what an interrupted flush may have left. The file sits beside the real one
    // because rename works only within one file system.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        logError("Settings: cannot write %s (%s); not saved", tmp.c_str(), std::strerror(errno));
        return false;
    }
    // Without the fsync before the rename, a power cut could leave the real name on a file whose
    // data never reached the disk.
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    // Saved now because close may overwrite errno.
    int err = errno;
    // close stands first so that it runs even after a failed write; the other way round, && would
    // skip it and leak the descriptor.
    ok = (::close(fd) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), path_.c_str()) != 0) {
        // If ok still holds here, it was the rename that failed, so its errno is the one to
        // report.
        if (ok) err = errno;
        logError("Settings: cannot save %s (%s); the previous file is unchanged", path_.c_str(), std::strerror(err));
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself lives in the folder's entry list.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure here is not reported, as the new file already has its real name.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    // Reached only once the new file is in place; each failed return above leaves the flag up, so
    // the next flush tries again.
    dirty_ = false;
    return true;
}

}  // namespace tw
