#include "design/StrokePath.h"

#include <cmath>

StrokePath::StrokePath(tw::Point current, tw::Point previous) : current_(current), previous_(previous) {
    distance_ = current.distance(previous);
    // Zero, or no number at all: nothing to draw.
    if (!(distance_ > 0)) return;
    // A finger reported millions of points away would otherwise ask for millions of dabs
    // (and trunc of such a float does not fit an int): the stroke keeps its last dabs,
    // those nearest the finger.
    const float whole = std::trunc(distance_);
    last_ = whole < kMaxDabs ? static_cast<int>(whole) : kMaxDabs - 1;
    count_ = last_ + 1;
}

tw::Point StrokePath::dab(int k) const {
    const int i = last_ - k;
    const float t = static_cast<float>(i) / distance_;
    return {current_.x + (previous_.x - current_.x) * t, current_.y + (previous_.y - current_.y) * t};
}
