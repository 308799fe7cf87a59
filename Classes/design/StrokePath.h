#pragma once
// Where the dabs of one finger move fall: from the previous point (exactly, when the
// distance is a whole number of points) to the current point inclusive, one window
// point apart. A move of distance d gives trunc(d) + 1 dabs; i counts down from
// trunc(d) to 0, and dab i lies i / d of the way from the current point back to the
// previous one. A move of length 0 gives none.
#include "engine/base/Geometry.h"

class StrokePath {
public:
    StrokePath(tw::Point current, tw::Point previous);

    // The number of dabs (0 for a move of length 0 or a broken point).
    int count() const { return count_; }
    // Dab k, counted from the first drawn (k = 0 is nearest the previous point).
    tw::Point dab(int k) const;

    // However far a finger is said to have moved, one stroke draws at most this many
    // dabs (a full window diagonal at twice its length).
    static constexpr int kMaxDabs = 2048;

private:
    tw::Point current_, previous_;
    float distance_ = 0;
    int last_ = -1;  // trunc(distance)
    int count_ = 0;
};
