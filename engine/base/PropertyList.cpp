/*
 * Turns property-list XML into a tree of PlistValue and reads typed values back out of it.
 * plist::parse lets pugixml build the document, then parseNode copies it recursively into values
 * that no longer depend on it; an error text travels up the recursion and is logged once at the
 * top. The as… getters convert quietly, and the require… getters wrap them or a type check with
 * one log line per failure. Numbers in text go through numberIn, in the parser, the getters and
 * the coordinate strings alike.
 */
#include "engine/base/PropertyList.h"

#include <pugixml.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace tw {

// ------------------------------------------------------------------------ values

PlistValue PlistValue::makeString(Type t, std::string s) {
    // Serves strings, dates and decoded data alike: the three share text_ and differ in type_
    // alone.
    PlistValue v;
    v.type_ = t;
    v.text_ = std::move(s);
    return v;
}
PlistValue PlistValue::makeInteger(int64_t i) {
    PlistValue v;
    v.type_ = Type::Integer;
    v.integer_ = i;
    return v;
}
PlistValue PlistValue::makeReal(double d) {
    PlistValue v;
    v.type_ = Type::Real;
    v.real_ = d;
    return v;
}
PlistValue PlistValue::makeBoolean(bool b) {
    PlistValue v;
    v.type_ = Type::Boolean;
    v.boolean_ = b;
    return v;
}

// The names carry their article because reportType drops them straight into a sentence: "key 'k'
// is an array, expected a dict".
const char* PlistValue::typeName(Type t) {
    switch (t) {
        case Type::Dict: return "a dict";
        case Type::Array: return "an array";
        case Type::String: return "a string";
        case Type::Integer: return "an integer";
        case Type::Real: return "a real";
        case Type::Boolean: return "a boolean";
        case Type::Data: return "data";
        case Type::Date: return "a date";
    }
    return "?";
}

// Duplicate keys are not merged. Both stay in members(), and find() returns the one added first.
void PlistValue::addMember(std::string key, PlistValue v) { members_.emplace_back(std::move(key), std::move(v)); }
void PlistValue::addItem(PlistValue v) { items_.push_back(std::move(v)); }

const PlistValue* PlistValue::find(std::string_view key) const {
    if (type_ != Type::Dict) return nullptr;
    for (const auto& [k, v] : members_)
        if (k == key) return &v;
    return nullptr;
}

namespace {
std::optional<double> numberIn(const std::string& s) {
    if (s.empty()) return std::nullopt;
    // strtod sets errno on a range error but does not clear it on success, so a stale value would
    // reject good input. With it cleared, "1e999" is refused as out of range.
    errno = 0;
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    while (end && (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')) ++end;
    // The whole text must be used up, apart from trailing whitespace: "12 " gives 12, "12px" gives
    // nothing. strtod also reads "inf" and "nan", so a caller that needs finite values has to
    // check for them.
    if (errno != 0 || !end || *end != '\0') return std::nullopt;
    return d;
}
}  // namespace

std::optional<double> PlistValue::asNumber() const {
    switch (type_) {
        case Type::Integer: return static_cast<double>(integer_);
        case Type::Real: return real_;
        case Type::String: return numberIn(text_);
        default: return std::nullopt;
    }
}

std::optional<int64_t> PlistValue::asInteger() const {
    // Fractions are cut toward zero: a real of 2.9 gives 2 and -2.9 gives -2. Strings are read as
    // a double first, so "1e3" gives 1000.
    switch (type_) {
        case Type::Integer: return integer_;
        case Type::Real: return static_cast<int64_t>(real_);
        case Type::String: {
            auto d = numberIn(text_);
            if (!d) return std::nullopt;
            return static_cast<int64_t>(*d);
        }
        default: return std::nullopt;
    }
}

std::optional<bool> PlistValue::asBoolean() const {
    // String matching is exact, so "True" and "yes" give nothing, and neither does a real. An
    // integer other than 0 counts as true.
    switch (type_) {
        case Type::Boolean: return boolean_;
        case Type::Integer: return integer_ != 0;
        case Type::String:
            if (text_ == "true" || text_ == "1") return true;
            if (text_ == "false" || text_ == "0") return false;
            return std::nullopt;
        default: return std::nullopt;
    }
}

const PlistValue* PlistValue::requireMember(std::string_view key, std::string_view source) const {
    const PlistValue* v = find(key);
    // Called on a value that is not a dict, this reports the key as missing too, since find()
    // returns null there. The views need not end in a terminator, hence the explicit lengths in
    // the format.
    if (!v)
        logError("Property list %.*s: key '%.*s' is missing", int(source.size()), source.data(),
                 int(key.size()), key.data());
    return v;
}

void PlistValue::reportType(std::string_view key, std::string_view source, const char* expected) const {
    // Looks the member up again to name the type it really has; the getters call this once
    // requireMember has found the key.
    const PlistValue* v = find(key);
    logError("Property list %.*s: key '%.*s' is %s, expected %s", int(source.size()), source.data(),
             int(key.size()), key.data(), v ? typeName(v->type_) : "missing", expected);
}

const PlistValue* PlistValue::requireDict(std::string_view key, std::string_view source) const {
    const PlistValue* v = requireMember(key, source);
    // A null v has been logged by requireMember already, so only a wrong type is reported here and
    // each failure yields one line. The returned pointer leads into this dict's member vector and
    // can dangle once another member is added or the dict goes away.
    if (v && !v->isDict()) {
        reportType(key, source, "a dict");
        return nullptr;
    }
    return v;
}

const PlistValue* PlistValue::requireArray(std::string_view key, std::string_view source) const {
    const PlistValue* v = requireMember(key, source);
    if (v && !v->isArray()) {
        reportType(key, source, "an array");
        return nullptr;
    }
    return v;
}

std::optional<std::string> PlistValue::requireString(std::string_view key, std::string_view source) const {
    const PlistValue* v = requireMember(key, source);
    if (!v) return std::nullopt;
    // No conversion here: an integer is refused, and so are data and date values although they
    // keep their content in text_ as well.
    if (v->type_ != Type::String) {
        reportType(key, source, "a string");
        return std::nullopt;
    }
    return v->text_;
}

std::optional<double> PlistValue::requireNumber(std::string_view key, std::string_view source) const {
    const PlistValue* v = requireMember(key, source);
    if (!v) return std::nullopt;
    // Accepts whatever asNumber can convert, so the string "1.5" passes and "abc" is reported as
    // "a string, expected a number".
    auto n = v->asNumber();
    if (!n) reportType(key, source, "a number");
    return n;
}

std::optional<int64_t> PlistValue::requireInteger(std::string_view key, std::string_view source) const {
    const PlistValue* v = requireMember(key, source);
    if (!v) return std::nullopt;
    auto n = v->asInteger();
    if (!n) reportType(key, source, "an integer");
    return n;
}

std::optional<bool> PlistValue::requireBoolean(std::string_view key, std::string_view source) const {
    const PlistValue* v = requireMember(key, source);
    if (!v) return std::nullopt;
    auto b = v->asBoolean();
    if (!b) reportType(key, source, "a boolean");
    return b;
}

// ------------------------------------------------------------------------ parsing

namespace plist {
namespace {

bool parseNode(const pugi::xml_node& n, PlistValue& out, std::string& error, int depth) {
    // Bounds the recursion, so deeply nested input ends in an error and not in an exhausted stack.
    // The root is depth 0, which allows 65 levels. On failure `out` may be partly filled, and
    // parse() discards it.
    if (depth > 64) {
        error = "nesting too deep";
        return false;
    }
    const std::string_view name = n.name();
    if (name == "dict") {
        out = PlistValue::makeDict();
        // Children come as key and value siblings. Each round reads a <key>, finds the next
        // element and parses that as the value, stepping over comments and stray text on the way.
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            if (std::string_view(c.name()) != "key") {
                error = std::string("<") + c.name() + "> where a <key> belongs";
                return false;
            }
            std::string key = c.child_value();
            pugi::xml_node v = c.next_sibling();
            while (v && v.type() != pugi::node_element) v = v.next_sibling();
            if (!v) {
                error = "key '" + key + "' has no value";
                return false;
            }
            // A second <key> in the value's place ends up here as well and fails as an unknown
            // element.
            PlistValue value;
            if (!parseNode(v, value, error, depth + 1)) return false;
            out.addMember(std::move(key), std::move(value));
            // Moves on to the value just read, so that the loop's own step lands after it;
            // otherwise the value would be taken for the next key.
            c = v;
        }
        return true;
    }
    if (name == "array") {
        out = PlistValue::makeArray();
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            PlistValue value;
            if (!parseNode(c, value, error, depth + 1)) return false;
            out.addItem(std::move(value));
        }
        return true;
    }
    if (name == "string") {
        out = PlistValue::makeString(PlistValue::Type::String, n.child_value());
        return true;
    }
    if (name == "date") {
        out = PlistValue::makeString(PlistValue::Type::Date, n.child_value());
        return true;
    }
    if (name == "data") {
        // Line breaks and indentation inside the element are ignored by the decoder, and an empty
        // element gives empty bytes, not an error.
        auto bytes = decodeBase64(n.child_value());
        if (!bytes) {
            error = "<data> is not base64";
            return false;
        }
        out = PlistValue::makeString(PlistValue::Type::Data, std::move(*bytes));
        return true;
    }
    if (name == "integer" || name == "real") {
        const std::string text = n.child_value();
        // Checks integers as well as reals, so the conversions below start from text known to be a
        // number.
        auto d = numberIn(text);
        if (!d) {
            error = "<" + std::string(name) + "> holds '" + text + "'";
            return false;
        }
        if (name == "integer") {
            char* end = nullptr;
            // Read directly as an integer to keep digits a double would lose: 9007199254740993
            // stays exact. If characters are left over, as in "12.5" or "42 ", the double is
            // truncated instead, giving 12 and 42.
            long long i = std::strtoll(text.c_str(), &end, 10);
            out = (end && *end == '\0') ? PlistValue::makeInteger(i)
                                        : PlistValue::makeInteger(static_cast<int64_t>(*d));
        } else {
            out = PlistValue::makeReal(*d);
        }
        return true;
    }
    if (name == "true" || name == "false") {
        out = PlistValue::makeBoolean(name == "true");
        return true;
    }
    error = "unknown element <" + std::string(name) + ">";
    return false;
}

}  // namespace

std::optional<PlistValue> parse(std::string_view xml, std::string_view source) {
    pugi::xml_document doc;
    // load_buffer works on its own copy, so `xml` is left unchanged. Every string taken from the
    // document is copied in turn, so the result outlives `doc`.
    pugi::xml_parse_result r = doc.load_buffer(xml.data(), xml.size());
    if (!r) {
        logError("Property list %.*s is not valid XML: %s at offset %td", int(source.size()),
                 source.data(), r.description(), r.offset);
        return std::nullopt;
    }
    pugi::xml_node root = doc.child("plist");
    if (!root) root = doc;  // a bare dict is accepted
    // Takes the first element as the root value; elements that follow it are not looked at.
    pugi::xml_node first = root.first_child();
    while (first && first.type() != pugi::node_element) first = first.next_sibling();
    if (!first) {
        logError("Property list %.*s holds no value", int(source.size()), source.data());
        return std::nullopt;
    }
    PlistValue value;
    std::string error;
    if (!parseNode(first, value, error, 0)) {
        logError("Property list %.*s is malformed: %s", int(source.size()), source.data(), error.c_str());
        return std::nullopt;
    }
    return value;
}

std::optional<PlistValue> readFile(const std::string& file) {
    auto data = FileUtils::instance().readFile(file);
    if (!data) {
        logError("Property list %s not found", file.c_str());
        return std::nullopt;
    }
    // The file name doubles as the source, so parse errors name the file.
    return parse(*data, file);
}

namespace {
// Splits "{a,b}" into numbers; nested braces are handled by the callers.
bool twoNumbers(std::string_view s, float& a, float& b) {
    // Braces and blanks are dropped without checking that they pair up, so "{1, 2}" and "1,2" read
    // the same. Exactly one comma must remain. The outputs are written on success alone.
    std::string t;
    for (char c : s)
        if (c != '{' && c != '}' && c != ' ' && c != '\t') t += c;
    const auto comma = t.find(',');
    if (comma == std::string::npos || t.find(',', comma + 1) != std::string::npos) return false;
    auto x = numberIn(t.substr(0, comma));
    auto y = numberIn(t.substr(comma + 1));
    // Infinities, NaN and numbers past float's range are no coordinates.
    if (!x || !y || !(std::fabs(*x) <= 1e38) || !(std::fabs(*y) <= 1e38)) return false;
    a = static_cast<float>(*x);
    b = static_cast<float>(*y);
    return true;
}
}  // namespace

std::optional<Vec2> parsePoint(std::string_view s) {
    // Left uninitialised because twoNumbers fills both before it returns true; they must not be
    // read after a false.
    float a, b;
    if (!twoNumbers(s, a, b)) return std::nullopt;
    return Vec2{a, b};
}

std::optional<Size> parseSize(std::string_view s) {
    float a, b;
    if (!twoNumbers(s, a, b)) return std::nullopt;
    return Size{a, b};
}

std::optional<Rect> parseRect(std::string_view s) {
    // "{{x,y},{w,h}}": the split is at the comma between the two inner pairs.
    const auto mid = s.find("},");
    if (mid == std::string_view::npos) return std::nullopt;
    float x, y, w, h;
    // For "{{2,4},{30,40}}" mid is 5: the first part is "{{2,4}" and the second, starting past the
    // comma, is "{30,40}}". twoNumbers strips the unbalanced outer braces. A blank between the
    // brace and the comma means no split is found, and the string is refused.
    if (!twoNumbers(s.substr(0, mid + 1), x, y) || !twoNumbers(s.substr(mid + 2), w, h)) return std::nullopt;
    return Rect{x, y, w, h};
}

std::string encodeBase64(std::string_view in) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    for (size_t i = 0; i < in.size(); i += 3) {
        // The cast to uint8_t comes first because char may be signed, and a byte of 0x80 or more
        // would otherwise spread ones over the upper bits.
        uint32_t n = uint32_t(uint8_t(in[i])) << 16;
        if (i + 1 < in.size()) n |= uint32_t(uint8_t(in[i + 1])) << 8;
        if (i + 2 < in.size()) n |= uint8_t(in[i + 2]);
        out += k[(n >> 18) & 63];
        out += k[(n >> 12) & 63];
        // Missing input bytes become padding: "Ma" leaves one byte out and gives "TWE=", a single
        // byte gives two signs.
        out += i + 1 < in.size() ? k[(n >> 6) & 63] : '=';
        out += i + 2 < in.size() ? k[n & 63] : '=';
    }
    return out;
}

std::optional<std::string> decodeBase64(std::string_view s) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string out;
    out.reserve(s.size() * 3 / 4);
    uint32_t acc = 0;
    int bits = 0;
    bool padding = false;
    for (char c : s) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        const int v = value(c);
        // Once a padding sign has been seen, just whitespace and more padding may follow. The
        // number of signs is not checked, so "TWE" decodes like "TWE=".
        if (v < 0 || padding) return std::nullopt;
        // Each character adds 6 bits and a byte leaves as soon as 8 are waiting. For "TWE=" the
        // count runs 6, 12 to 4 (out comes 'M'), 10 to 2 (out comes 'a'), and the last 2 bits are
        // dropped. Old bits falling off the top of acc do no harm, as they have already been
        // written.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xff);
        }
    }
    return out;
}

}  // namespace plist
}  // namespace tw
