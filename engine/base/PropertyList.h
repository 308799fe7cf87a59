#pragma once
// Property-list XML, as sprite-sheet packers and particle designers write it: dict, array,
// string, integer, real, true/false, data (base64) and date. Readers of a list use the
// typed getters, which log one line naming the list and the key when a key is missing or
// holds the wrong type, and hand back nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Geometry.h"

namespace tw {

class PlistValue {
public:
    enum class Type { Dict, Array, String, Integer, Real, Boolean, Data, Date };

    PlistValue() = default;
    static PlistValue makeString(Type t, std::string s);
    static PlistValue makeInteger(int64_t v);
    static PlistValue makeReal(double v);
    static PlistValue makeBoolean(bool v);

    Type type() const { return type_; }
    static const char* typeName(Type t);
    bool isDict() const { return type_ == Type::Dict; }
    bool isArray() const { return type_ == Type::Array; }

    // --- quiet access -----------------------------------------------------------
    // A member of a dict; null when absent or when this is not a dict.
    const PlistValue* find(std::string_view key) const;
    // Dict members in the order of the file.
    const std::vector<std::pair<std::string, PlistValue>>& members() const { return members_; }
    const std::vector<PlistValue>& items() const { return items_; }
    // The text of a string or date, the decoded bytes of data.
    const std::string& text() const { return text_; }
    // Integer or real; strings holding a number count too, as tools write both.
    std::optional<double> asNumber() const;
    std::optional<int64_t> asInteger() const;
    // true/false, or an integer (0 is false), or the strings "true"/"false"/"1"/"0".
    std::optional<bool> asBoolean() const;

    // --- checked access: one log line "<source>: key 'k' ..." on failure -----------
    const PlistValue* requireDict(std::string_view key, std::string_view source) const;
    const PlistValue* requireArray(std::string_view key, std::string_view source) const;
    std::optional<std::string> requireString(std::string_view key, std::string_view source) const;
    std::optional<double> requireNumber(std::string_view key, std::string_view source) const;
    std::optional<int64_t> requireInteger(std::string_view key, std::string_view source) const;
    std::optional<bool> requireBoolean(std::string_view key, std::string_view source) const;

    // Building (the parser, tests).
    void addMember(std::string key, PlistValue v);
    void addItem(PlistValue v);
    static PlistValue makeDict() { PlistValue v; v.type_ = Type::Dict; return v; }
    static PlistValue makeArray() { PlistValue v; v.type_ = Type::Array; return v; }

private:
    const PlistValue* requireMember(std::string_view key, std::string_view source) const;
    void reportType(std::string_view key, std::string_view source, const char* expected) const;

    Type type_ = Type::Dict;
    std::string text_;
    int64_t integer_ = 0;
    double real_ = 0;
    bool boolean_ = false;
    std::vector<std::pair<std::string, PlistValue>> members_;
    std::vector<PlistValue> items_;
};

namespace plist {
// The root object of a list file found through FileUtils; nullopt (after one log line
// naming the file and what is wrong) when missing or malformed.
std::optional<PlistValue> readFile(const std::string& file);
// The same for text already in memory; `source` names it in logs.
std::optional<PlistValue> parse(std::string_view xml, std::string_view source);

// The "{x,y}", "{w,h}" and "{{x,y},{w,h}}" strings the packers write.
std::optional<Vec2> parsePoint(std::string_view s);
std::optional<Size> parseSize(std::string_view s);
std::optional<Rect> parseRect(std::string_view s);
// Base64 (whitespace ignored); nullopt on a character outside the alphabet.
std::optional<std::string> decodeBase64(std::string_view s);
// Base64 of any bytes, padded, on one line.
std::string encodeBase64(std::string_view bytes);
}  // namespace plist

}  // namespace tw
