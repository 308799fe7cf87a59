#pragma once
// What a frame draws onto the screen, one entry a draw, worked out before any pixel is
// touched: which pixels each draw can reach and a hash of everything that decides them.
// Two frames' lists tell where the pictures differ (only there need the new frame be
// composited and shown), and one frame's list tells which draws are hidden under a later
// opaque one (those need not be composited at all).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/PixelBounds.h"

namespace tw {

struct PlannedDraw {
    uint64_t hash = 0;  // of the draw and where it lands (its box included)
    PixelBox box{0, 0, 0, 0};    // every pixel it may change
    PixelBox cover{0, 0, 0, 0};  // pixels it leaves wholly its own colour (opaque), or empty
};

namespace frameplan {

inline bool isEmpty(const PixelBox& b) { return b.x0 >= b.x1 || b.y0 >= b.y1; }
inline long long areaOf(const PixelBox& b) { return isEmpty(b) ? 0 : (long long)(b.x1 - b.x0) * (b.y1 - b.y0); }
inline bool meets(const PixelBox& a, const PixelBox& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}
inline bool contains(const PixelBox& outer, const PixelBox& inner) {
    return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && outer.x1 >= inner.x1 && outer.y1 >= inner.y1;
}
inline PixelBox unite(const PixelBox& a, const PixelBox& b) {
    if (isEmpty(a)) return b;
    if (isEmpty(b)) return a;
    return {a.x0 < b.x0 ? a.x0 : b.x0, a.y0 < b.y0 ? a.y0 : b.y0, a.x1 > b.x1 ? a.x1 : b.x1, a.y1 > b.y1 ? a.y1 : b.y1};
}
inline PixelBox intersect(const PixelBox& a, const PixelBox& b) {
    return {a.x0 > b.x0 ? a.x0 : b.x0, a.y0 > b.y0 ? a.y0 : b.y0, a.x1 < b.x1 ? a.x1 : b.x1, a.y1 < b.y1 ? a.y1 : b.y1};
}

// Work space kept between frames, so that a steady frame allocates nothing.
struct Scratch {
    std::vector<uint16_t> lengths;
    std::vector<uint8_t> matchedBefore, matchedNow;
    std::vector<PixelBox> covers, cutting, cut;
};

// The pixels where drawing `now` gives another picture than drawing `before` did: the
// boxes of every draw of either list left out of a longest run of draws the two share
// in order. (Outside those boxes each pixel sees the same draws in the same order.)
// Not merged; see mergeBoxes.
void damageBetween(const std::vector<PlannedDraw>& before, const std::vector<PlannedDraw>& now,
                   std::vector<PixelBox>& out, Scratch& scratch);

// Turns boxes into at most `maxCount` rectangles that overlap nowhere (each pixel is then
// composited once), joining two wherever the rectangle around both costs little more
// than the two.
void mergeBoxes(std::vector<PixelBox>& boxes, size_t maxCount);

// What of each draw shows once the draws after it have covered what they cover: all of
// it, nothing, or only some pieces of its box (never overlapping, so that each pixel is
// still composited once).
struct Visibility {
    enum State : uint8_t { Whole, Hidden, Pieces };
    std::vector<State> state;
    std::vector<uint32_t> first, count;  // of a draw in pieces: its run in `pieces`
    std::vector<PixelBox> pieces;
    size_t hidden = 0, cut = 0;
};
void findCovered(const std::vector<PlannedDraw>& draws, Visibility& out, Scratch& scratch);

}  // namespace frameplan
}  // namespace tw
