#pragma once
// The kit's text object: an engine text object with the kit's names for making and
// reading it.
#include <string>

#include "engine/base/Array.h"

class ZorString : public tw::String {
public:
    // Autoreleased: valid until the end of the current frame unless retained.
    static ZorString* stringWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // Owned by the caller (reference count one, not in the pool): release it when done.
    static ZorString* string(const std::string& s);

    // The characters; valid while this object lives and is not changed.
    const char* fetchstring() const { return c_str(); }
    void applystring(const std::string& s) { set(s); }

protected:
    explicit ZorString(std::string s) : tw::String(std::move(s)) {}
};
