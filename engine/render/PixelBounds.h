#pragma once
// Whole pixels from coordinates that may lie anywhere. A node can be sent millions of
// points away (the paint studio parks its stickers there); turning such a double, or a
// NaN, into an int is undefined behaviour, so every bound is clipped to the target while
// it is still floating point and only then made whole.
#include <cmath>

namespace tw {

// A rectangle of whole pixels: [x0, x1) x [y0, y1), rows top-down.
struct PixelBox {
    int x0, y0, x1, y1;
};

}  // namespace tw

namespace tw::pixels {

// floor(v) clipped to [lo, hi]; NaN gives lo.
inline int floorWithin(double v, int lo, int hi) {
    if (!(v > lo)) return lo;
    if (!(v < hi)) return hi;
    return static_cast<int>(std::floor(v));
}

// ceil(v) clipped to [lo, hi]; NaN gives lo.
inline int ceilWithin(double v, int lo, int hi) {
    if (!(v > lo)) return lo;
    if (!(v < hi)) return hi;
    return static_cast<int>(std::ceil(v));
}

// pixman's 16.16 fixed point holds only about ±32767: a coordinate or matrix entry past
// this cannot be handed to it.
inline constexpr double kFixedLimit = 32000;
inline bool fitsFixed(double v) { return std::fabs(v) < kFixedLimit; }

}  // namespace tw::pixels
