#include "engine/render/FramePlan.h"

#include <algorithm>

namespace tw::frameplan {
namespace {
// Past this many cells the two middles are not lined up draw by draw: so many draws
// changed that the whole stretch is taken as new.
constexpr size_t kMaxCells = size_t(1) << 18;
// Past this many boxes they are not joined pair by pair (that costs the cube of their
// number): one rectangle around them all.
constexpr size_t kMaxJoined = 64;
// How many of the largest covers a draw is checked against, the least overlap worth
// cutting a draw for, and the most pieces one is cut into.
constexpr size_t kMaxCovers = 8;
constexpr long long kMinCut = 2048;
constexpr size_t kMaxPieces = 8;

bool same(const PlannedDraw& a, const PlannedDraw& b) {
    return a.hash == b.hash && a.box.x0 == b.box.x0 && a.box.y0 == b.box.y0 && a.box.x1 == b.box.x1 &&
           a.box.y1 == b.box.y1;
}

// Pixels a rectangle around both draws in vain (counting their overlap once).
long long waste(const PixelBox& a, const PixelBox& b) {
    const PixelBox both = intersect(a, b);
    return areaOf(unite(a, b)) - areaOf(a) - areaOf(b) + areaOf(both);
}

bool cheap(const PixelBox& a, const PixelBox& b) {
    // Every rectangle costs every draw it meets one more composite: joining pays while
    // the pixels added stay few beside the two.
    return meets(a, b) || waste(a, b) <= 4096 + (areaOf(a) + areaOf(b)) / 8;
}
}  // namespace

void damageBetween(const std::vector<PlannedDraw>& before, const std::vector<PlannedDraw>& now,
                   std::vector<PixelBox>& out, Scratch& s) {
    out.clear();
    size_t head = 0;
    while (head < before.size() && head < now.size() && same(before[head], now[head])) ++head;
    size_t tailB = before.size(), tailN = now.size();
    while (tailB > head && tailN > head && same(before[tailB - 1], now[tailN - 1])) --tailB, --tailN;
    const size_t n = tailB - head, m = tailN - head;
    s.matchedBefore.assign(n, 0);
    s.matchedNow.assign(m, 0);
    if (n > 0 && m > 0 && n < 65535 && m < 65535 && n * m <= kMaxCells) {
        // Longest common run, from the back, so that it can be read off from the front.
        const size_t w = m + 1;
        s.lengths.assign((n + 1) * w, 0);
        for (size_t i = n; i-- > 0;)
            for (size_t j = m; j-- > 0;)
                s.lengths[i * w + j] = same(before[head + i], now[head + j])
                                           ? uint16_t(s.lengths[(i + 1) * w + j + 1] + 1)
                                           : std::max(s.lengths[(i + 1) * w + j], s.lengths[i * w + j + 1]);
        size_t i = 0, j = 0;
        while (i < n && j < m) {
            if (same(before[head + i], now[head + j])) {
                s.matchedBefore[i++] = 1;
                s.matchedNow[j++] = 1;
            } else if (s.lengths[(i + 1) * w + j] >= s.lengths[i * w + j + 1]) {
                ++i;
            } else {
                ++j;
            }
        }
    }
    for (size_t i = 0; i < n; ++i)
        if (!s.matchedBefore[i] && !isEmpty(before[head + i].box)) out.push_back(before[head + i].box);
    for (size_t j = 0; j < m; ++j)
        if (!s.matchedNow[j] && !isEmpty(now[head + j].box)) out.push_back(now[head + j].box);
}

void mergeBoxes(std::vector<PixelBox>& boxes, size_t maxCount) {
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(), [](const PixelBox& b) { return isEmpty(b); }), boxes.end());
    if (boxes.empty()) return;
    maxCount = std::max<size_t>(maxCount, 1);
    if (boxes.size() > kMaxJoined) {
        PixelBox all = boxes.front();
        for (const PixelBox& b : boxes) all = unite(all, b);
        boxes.assign(1, all);
        return;
    }
    for (;;) {
        // Overlapping rectangles must become one: a pixel composited twice would be blended twice.
        size_t bi = 0, bj = 0;
        bool overlap = false;
        long long best = -1;
        for (size_t i = 0; i < boxes.size() && !overlap; ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                if (meets(boxes[i], boxes[j])) {
                    bi = i, bj = j, overlap = true;
                    break;
                }
                const long long w = waste(boxes[i], boxes[j]);
                if (best < 0 || w < best) best = w, bi = i, bj = j;
            }
        if (!overlap && (best < 0 || (boxes.size() <= maxCount && !cheap(boxes[bi], boxes[bj])))) break;
        boxes[bi] = unite(boxes[bi], boxes[bj]);
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(bj));
    }
}

void findCovered(const std::vector<PlannedDraw>& draws, Visibility& out, Scratch& s) {
    out.state.assign(draws.size(), Visibility::Whole);
    out.first.assign(draws.size(), 0);
    out.count.assign(draws.size(), 0);
    out.pieces.clear();
    out.hidden = out.cut = 0;
    s.covers.clear();
    for (size_t i = draws.size(); i-- > 0;) {
        const PlannedDraw& d = draws[i];
        if (!isEmpty(d.box)) {
            bool hidden = false;
            for (const PixelBox& c : s.covers)
                if (contains(c, d.box)) {
                    hidden = true;
                    break;
                }
            if (hidden) {
                out.state[i] = Visibility::Hidden;
                ++out.hidden;
                continue;
            }
            // What the covers leave of the box, cut into rectangles that do not overlap.
            s.cutting.assign(1, d.box);
            for (const PixelBox& c : s.covers) {
                if (areaOf(intersect(c, d.box)) < kMinCut) continue;
                s.cut.clear();
                for (const PixelBox& p : s.cutting) {
                    if (!meets(p, c)) {
                        s.cut.push_back(p);
                        continue;
                    }
                    const int y0 = std::max(p.y0, c.y0), y1 = std::min(p.y1, c.y1);
                    if (c.y0 > p.y0) s.cut.push_back({p.x0, p.y0, p.x1, c.y0});
                    if (c.y1 < p.y1) s.cut.push_back({p.x0, c.y1, p.x1, p.y1});
                    if (c.x0 > p.x0) s.cut.push_back({p.x0, y0, c.x0, y1});
                    if (c.x1 < p.x1) s.cut.push_back({c.x1, y0, p.x1, y1});
                }
                // Each piece is one more composite: past a few, the cover is not worth it.
                if (s.cut.size() <= kMaxPieces) s.cutting.swap(s.cut);
            }
            long long left = 0;
            for (const PixelBox& p : s.cutting) left += areaOf(p);
            if (left == 0) {
                out.state[i] = Visibility::Hidden;
                ++out.hidden;
                continue;
            }
            if (left * 20 < areaOf(d.box) * 19) {
                out.state[i] = Visibility::Pieces;
                out.first[i] = static_cast<uint32_t>(out.pieces.size());
                out.count[i] = static_cast<uint32_t>(s.cutting.size());
                out.pieces.insert(out.pieces.end(), s.cutting.begin(), s.cutting.end());
                ++out.cut;
            }
        }
        if (isEmpty(d.cover)) continue;
        if (s.covers.size() < kMaxCovers) {
            s.covers.push_back(d.cover);
            continue;
        }
        auto smallest = std::min_element(s.covers.begin(), s.covers.end(),
                                         [](const PixelBox& a, const PixelBox& b) { return areaOf(a) < areaOf(b); });
        if (areaOf(*smallest) < areaOf(d.cover)) *smallest = d.cover;
    }
}

}  // namespace tw::frameplan
