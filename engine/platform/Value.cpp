/*
 * Builds and reads a tagged value: the constructor fixes kind_, which tells the field that holds
 * the content. Factories return autoreleased objects, so a caller that wants to keep one must
 * retain it, as append and set do for their children. Reads that do not fit the kind give a
 * fallback, null or zero, and writes that do not fit are ignored.
 */
#include "engine/platform/Value.h"

namespace tw {
namespace {

Value* autoreleased(Value* v) {
    v->autorelease();
    return v;
}

}  // namespace

Value* Value::createNull() { return autoreleased(new Value(Kind::Null)); }
Value* Value::create(bool b) {
    auto* v = new Value(Kind::Bool);
    v->b_ = b;
    return autoreleased(v);
}
Value* Value::create(int64_t i) {
    auto* v = new Value(Kind::Int);
    v->i_ = i;
    return autoreleased(v);
}
Value* Value::create(double d) {
    auto* v = new Value(Kind::Double);
    v->d_ = d;
    return autoreleased(v);
}
Value* Value::create(std::string s) {
    auto* v = new Value(Kind::String);
    v->s_ = std::move(s);
    return autoreleased(v);
}
Value* Value::createArray() { return autoreleased(new Value(Kind::Array)); }
Value* Value::createDictionary() { return autoreleased(new Value(Kind::Dictionary)); }

bool Value::asBool(bool fallback) const {
    switch (kind_) {
        case Kind::Bool: return b_;
        case Kind::Int: return i_ != 0;
        case Kind::Double: return d_ != 0;
        default: return fallback;
    }
}

int64_t Value::asInt(int64_t fallback) const {
    switch (kind_) {
        case Kind::Int: return i_;
        case Kind::Bool: return b_ ? 1 : 0;
        // Casting a double outside the 64-bit range is undefined. NaN fails both comparisons and
        // so gives the fallback too; 2.9 is cut to 2.
        case Kind::Double: return d_ > -9.2e18 && d_ < 9.2e18 ? static_cast<int64_t>(d_) : fallback;
        default: return fallback;
    }
}

double Value::asDouble(double fallback) const {
    switch (kind_) {
        case Kind::Double: return d_;
        case Kind::Int: return static_cast<double>(i_);
        case Kind::Bool: return b_ ? 1 : 0;
        default: return fallback;
    }
}

std::string Value::asString(const std::string& fallback) const { return kind_ == Kind::String ? s_ : fallback; }

size_t Value::size() const {
    if (kind_ == Kind::Array) return items_.size();
    if (kind_ == Kind::Dictionary) return fields_.size();
    return 0;
}

// items_ is filled only for arrays, so any other kind gives null here, as an index past the end
// does.
Value* Value::at(size_t i) const { return i < items_.size() ? items_[i].get() : nullptr; }

void Value::append(Value* v) {
    if (kind_ == Kind::Array && v) items_.push_back(RefPtr<Value>::retain(v));
}

Value* Value::get(const std::string& key) const {
    auto it = fields_.find(key);
    return it == fields_.end() ? nullptr : it->second.get();
}

void Value::set(const std::string& key, Value* v) {
    // Setting an existing key replaces its value and lets go of the old one. A null v is ignored
    // and does not erase the key.
    if (kind_ == Kind::Dictionary && v) fields_[key] = RefPtr<Value>::retain(v);
}

std::vector<std::string> Value::keys() const {
    std::vector<std::string> out;
    for (auto& [k, v] : fields_) out.push_back(k);
    return out;
}

}  // namespace tw
