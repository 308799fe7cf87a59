/*
 * Implements a retaining array and a text object. Each slot holds one reference, taken on entry
 * and given back on leaving, so an object added twice is retained twice. The create functions hand
 * back autoreleased objects, which a caller must retain to keep.
 */
#include "engine/base/Array.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace tw {

Array* Array::create() {
    auto* a = new Array();
    a->autorelease();
    return a;
}

Array* Array::createOwned() { return new Array(); }

Array::~Array() { removeAllObjects(); }

void Array::addObject(Ref* object) {
    if (!object) return;
    object->retain();
    objects_.push_back(object);
}

void Array::insertObject(Ref* object, size_t index) {
    if (!object) return;
    object->retain();
    objects_.insert(objects_.begin() + static_cast<std::ptrdiff_t>(std::min(index, objects_.size())), object);
}

void Array::removeObjectAtIndex(size_t index) {
    if (index >= objects_.size()) return;
    Ref* r = objects_[index];
    objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(index));
    // Released after the slot is gone, since a destructor run here could look at this array again.
    r->release();
}

void Array::removeObject(Ref* object) {
    auto it = std::find(objects_.begin(), objects_.end(), object);
    if (it != objects_.end()) removeObjectAtIndex(static_cast<size_t>(it - objects_.begin()));
}

void Array::removeAllObjects() {
    // The array is already empty when its objects are released, so a destructor that touches it
    // cannot upset the loop.
    std::vector<Ref*> old;
    old.swap(objects_);
    for (Ref* r : old) r->release();
}

Ref* Array::objectAtIndex(size_t index) const { return index < objects_.size() ? objects_[index] : nullptr; }

bool Array::containsObject(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

String* String::create(std::string s) {
    auto* r = new String(std::move(s));
    r->autorelease();
    return r;
}

String* String::createWithFormat(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    va_list copy;
    va_copy(copy, ap);
    // Measures the text first; this uses up the copy and leaves ap for the real write.
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string s(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(s.data(), s.size() + 1, fmt, ap);
    va_end(ap);
    return create(std::move(s));
}

}  // namespace tw
