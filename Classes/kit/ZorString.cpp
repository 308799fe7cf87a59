/*
 * Makes text objects, measuring a formatted result first so that the string fits it exactly.
 */
#include "kit/ZorString.h"

#include <cstdarg>
#include <cstdio>

ZorString* ZorString::stringWithFormat(const char* format, ...) {
    if (!format) format = "";
    va_list ap;
    va_start(ap, format);
    // Each vsnprintf pass uses up its argument list, so the measuring pass runs on a copy.
    va_list again;
    va_copy(again, ap);
    // Sized to the result, so a long name is never cut short.
    int n = std::vsnprintf(nullptr, 0, format, again);
    va_end(again);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    // The added 1 makes room for the terminator: 5 characters need a size of 6.
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, ap);
    va_end(ap);
    auto* s = new ZorString(std::move(text));
    s->autorelease();
    return s;
}

ZorString* ZorString::string(const std::string& s) { return new ZorString(s); }
