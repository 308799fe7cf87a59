#pragma once
// A plain data value as a Ref: null, bool, integer, number, string, array or dictionary.
// Host messages reach the game in this form.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

namespace tw {

class Value : public Ref {
public:
    enum class Kind { Null, Bool, Int, Double, String, Array, Dictionary };

    // All autoreleased.
    static Value* createNull();
    static Value* create(bool b);
    static Value* create(int64_t i);
    static Value* create(double d);
    static Value* create(int i) { return create(static_cast<int64_t>(i)); }
    static Value* create(std::string s);
    static Value* create(const char* s) { return create(std::string(s ? s : "")); }
    static Value* createArray();
    static Value* createDictionary();

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    // Conversions give the fallback when the kind does not fit; numbers convert between
    // each other.
    bool asBool(bool fallback = false) const;
    int64_t asInt(int64_t fallback = 0) const;
    double asDouble(double fallback = 0) const;
    std::string asString(const std::string& fallback = {}) const;

    // Arrays.
    size_t size() const;
    Value* at(size_t i) const;
    void append(Value* v);
    // Dictionaries (keys in sorted order).
    Value* get(const std::string& key) const;
    void set(const std::string& key, Value* v);
    std::vector<std::string> keys() const;

private:
    explicit Value(Kind k) : kind_(k) {}
    Kind kind_;
    bool b_ = false;
    int64_t i_ = 0;
    double d_ = 0;
    std::string s_;
    std::vector<RefPtr<Value>> items_;
    std::map<std::string, RefPtr<Value>> fields_;
};

}  // namespace tw
