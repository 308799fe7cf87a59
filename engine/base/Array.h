#pragma once
// An ordered array of reference-counted objects; it retains what it holds.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace tw {

class Array : public Ref {
public:
    // Autoreleased.
    static Array* create();
    // Owned by the caller (reference count one, not in the pool).
    static Array* createOwned();
    ~Array() override;

    void addObject(Ref* object);
    void insertObject(Ref* object, size_t index);
    void removeObjectAtIndex(size_t index);
    void removeObject(Ref* object);
    void removeAllObjects();
    // Null when out of range.
    Ref* objectAtIndex(size_t index) const;
    Ref* lastObject() const { return objects_.empty() ? nullptr : objects_.back(); }
    bool containsObject(const Ref* object) const;
    size_t count() const { return objects_.size(); }
    const std::vector<Ref*>& data() const { return objects_; }

protected:
    Array() = default;

private:
    std::vector<Ref*> objects_;
};

// A text object.
class String : public Ref {
public:
    // Autoreleased.
    static String* create(std::string s);
    // Autoreleased, printf-style.
    static String* createWithFormat(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    const std::string& str() const { return s_; }
    const char* c_str() const { return s_.c_str(); }
    void set(std::string s) { s_ = std::move(s); }

protected:
    explicit String(std::string s) : s_(std::move(s)) {}

private:
    std::string s_;
};

}  // namespace tw
