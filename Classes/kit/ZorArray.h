#pragma once
// The kit's array: an engine object array that retains what it holds.
#include <concepts>
#include <cstddef>
#include <initializer_list>

#include "engine/base/Array.h"

class ZorArray : public tw::Array {
public:
    // An empty array owned by its creator (reference count one, not autoreleased):
    // `new ZorArray()` ... `release()`.
    ZorArray() = default;
    ~ZorArray() override;

    // A new autoreleased array holding the objects in order, up to the first null (a
    // trailing nullptr, as callers write it, is accepted and ends the list); a null first
    // object gives no array. The arguments are typed, so the list cannot be over-read.
    template <class... Rest>
        requires(std::convertible_to<Rest, tw::Ref*> && ...)
    static ZorArray* setObjects(tw::Ref* first, Rest... rest) {
        return setObjects({first, static_cast<tw::Ref*>(rest)...});
    }
    static ZorArray* setObjects(std::initializer_list<tw::Ref*> objects);

    void setObject(tw::Ref* object) { addObject(object); }
    unsigned fetchObjectCount() const { return static_cast<unsigned>(count()); }
    // Null when out of range.
    tw::Ref* fetchObject(unsigned index) const { return objectAtIndex(index); }
};
