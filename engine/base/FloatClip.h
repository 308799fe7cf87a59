#pragma once
// Float-to-integer conversions that stay defined whatever the value: a cast of a float
// outside the integer's range (or of NaN) is undefined behaviour, and a number read
// from a file, a script or a host can be anything. The value is clipped in floating
// point first; NaN becomes `ifNaN`.
#include <cmath>
#include <cstdint>
#include <limits>

namespace tw {

template <typename Int>
constexpr Int clipToInt(double v, Int ifNaN = 0) {
    if (v != v) return ifNaN;
    // Both ends are exact in double for every integer type up to 32 bits; for 64 bits
    // the top end rounds up to 2^63, so anything at or past it takes the maximum.
    constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<Int>::max());
    if (v <= lo) return std::numeric_limits<Int>::min();
    if (v >= hi) return std::numeric_limits<Int>::max();
    return static_cast<Int>(v);
}

inline int clipInt(double v) { return clipToInt<int>(v); }

// A pixman 16.16 fixed-point number: what pixman_double_to_fixed does, clipped.
inline int32_t clipFixed(double v) { return clipToInt<int32_t>(v * 65536.0); }

// std::llround without its unspecified result past the range of long long.
inline long long clipRound(double v) { return clipToInt<long long>(std::round(v)); }

}  // namespace tw
