/*
 * Turns a frame's draw calls into a list of hashes and pixel boxes, and on a second walk hands the
 * same calls to a real backend, clipped to what must be composited. Each draw hashes the current
 * state and its own fields, works out its box and goes to note, which lists it, checks it against
 * the plan and decides whether it shows; pass then draws it. Draws into a pushed target get no
 * entry: their hashes gather in its sum, which popTarget files for later draws showing those
 * pixels. Both walks begin in start, so their nth draws can be compared.
 */
#include "engine/render/FramePlanner.h"

#include <algorithm>
#include <cmath>

#include "engine/render/PixelBounds.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Texture.h"

namespace tw {
namespace {
using frameplan::isEmpty;
constexpr PixelBox kNone{0, 0, 0, 0};
}  // namespace

void FramePlanner::Hash::mix(const void* bytes, size_t n) {
    // FNV-1a: quick, and a frame's worth of quads is a few kilobytes at most.
    const auto* b = static_cast<const unsigned char*>(bytes);
    uint64_t v = h;
    // Each byte is folded into the running value, so order counts, and a hash can be carried on
    // over several calls. The product wraps modulo 2^64, which unsigned arithmetic defines.
    for (size_t i = 0; i < n; ++i) v = (v ^ b[i]) * 1099511628211ull;
    h = v;
}

// Resets all that a walk changes. backend_ is null before the clips are reset at the end, so the
// change hooks have nothing to forward to; follow sets its backend only afterwards.
void FramePlanner::start(const ViewFit& fit, std::vector<PlannedDraw>* draws, const Renderer* covers) {
    fit_ = fit;
    // The frame as the backends size it (RenderTarget::follow).
    frameW_ = std::clamp(static_cast<int>(std::lround(fit.frame.width)), 1, 16384);
    frameH_ = std::clamp(static_cast<int>(std::lround(fit.frame.height)), 1, 16384);
    toPixels_ = RenderTarget::mappingOf(fit.scale, fit.offset, frameH_);
    windowBox_ = RenderTarget::pointsBoxOf(toPixels_, {{0, 0}, fit.window}, frameW_, frameH_);
    draws_ = draws;
    draws_->clear();
    covers_ = covers;
    backend_ = nullptr;
    plan_ = nullptr;
    shown_ = nullptr;
    rects_ = nullptr;
    diverged_ = false;
    skipped_ = cut_ = 0;
    writeAll_ = true;
    std::fill(std::begin(mask_), std::end(mask_), 1);
    pushed_.clear();
    drawnInto_.clear();
    ++frameNumber_;
    resetWindowClip(false);
    setClipBox(nullptr);
}

void FramePlanner::record(const ViewFit& fit, std::vector<PlannedDraw>* draws, const Renderer* covers) {
    start(fit, draws, covers);
}

void FramePlanner::follow(const ViewFit& fit, std::vector<PlannedDraw>* draws, Renderer& backend,
                          const std::vector<PlannedDraw>* plan, const frameplan::Visibility* shown,
                          const std::vector<PixelBox>* rects) {
    start(fit, draws, &backend);
    backend_ = &backend;
    plan_ = plan;
    shown_ = shown;
    rects_ = rects;
}

// A clip box that misses `box` makes intersect return crossed edges, such as x0 = 50 with x1 = 20;
// these become kNone.
PixelBox FramePlanner::clipped(PixelBox box) const {
    if (const Rect* clip = clipBox()) {
        box = frameplan::intersect(box, RenderTarget::pointsBoxOf(toPixels_, *clip, frameW_, frameH_));
        if (isEmpty(box)) box = kNone;
    }
    return box;
}

// The limit for quads, meshes and covers. clear goes through clipped instead, because the window
// clip does not hold it back.
PixelBox FramePlanner::drawable() const {
    return clipped(windowClip() ? windowBox_ : PixelBox{0, 0, frameW_, frameH_});
}

// The clip box is hashed in points, not pixels: a change too small to move a pixel still gives a
// new hash, which costs a redraw but cannot leave an old picture standing.
void FramePlanner::mixState(Hash& h) const {
    const uint8_t state[5] = {mask_[0], mask_[1], mask_[2], mask_[3], windowClip()};
    h.mix(state, sizeof state);
    if (const Rect* clip = clipBox()) {
        const float box[4] = {clip->origin.x, clip->origin.y, clip->size.width, clip->size.height};
        h.mix(box, sizeof box);
    }
}

void FramePlanner::mixTexture(Hash& h, const Texture* t) const {
    if (!t) {
        h.value(uint64_t(0));
        return;
    }
    // The pixels themselves are not read, so a change to them has to show in one of these two
    // numbers or in a sum from drawnInto_.
    const uint64_t id[2] = {t->serial(), t->writes()};
    h.mix(id, sizeof id);
    // Pixels drawn this very frame, before this draw shows them.
    const void* pixels = t->storedImage();
    for (const auto& [image, sum] : drawnInto_)
        if (image == pixels) h.value(sum);
}

// Fields are copied into plain arrays because hashing the struct whole would take in its padding
// and the texture's address. Floats count by their bits: 0 and -0 differ, at worst causing a
// needless redraw.
void FramePlanner::mixQuad(Hash& h, const Quad& q) const {
    mixTexture(h, q.texture);
    const float f[12] = {q.source.origin.x, q.source.origin.y, q.source.size.width, q.source.size.height,
                         q.size.width,      q.size.height,     q.transform.a,       q.transform.b,
                         q.transform.c,     q.transform.d,     q.transform.tx,      q.transform.ty};
    h.mix(f, sizeof f);
    const uint8_t bytes[7] = {q.sourceRotated, q.flipX, q.flipY, q.color.r, q.color.g, q.color.b, q.opacity};
    h.mix(bytes, sizeof bytes);
    const uint32_t blend[2] = {q.blend.src, q.blend.dst};
    h.mix(blend, sizeof blend);
}

PixelBox FramePlanner::quadBox(const Quad& q) const {
    const double W = q.size.width, H = q.size.height;
    // Negated so that a NaN size is turned away along with zero and negative ones.
    if (!(W > 0) || !(H > 0)) return kNone;
    const AffineTransform& s = toPixels_;
    const AffineTransform& t = q.transform;
    // Screen mapping after the quad's, in double as the software backend works it.
    const double a = double(s.a) * t.a + double(s.c) * t.b, b = double(s.b) * t.a + double(s.d) * t.b;
    const double c = double(s.a) * t.c + double(s.c) * t.d, d = double(s.b) * t.c + double(s.d) * t.d;
    const double tx = double(s.a) * t.tx + double(s.c) * t.ty + s.tx, ty = double(s.b) * t.tx + double(s.d) * t.ty + s.ty;
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    // An affine map makes a parallelogram of the quad, so its four corners give the extremes.
    // std::min and std::max as ordered here pass over a NaN; if all are NaN, the starting values
    // survive and the box comes out empty.
    for (auto [u, v] : {std::pair{0.0, 0.0}, {W, 0.0}, {0.0, H}, {W, H}}) {
        const double x = a * u + c * v + tx, y = b * u + d * v + ty;
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    // A pixel to spare on every side: what a backend rounds differently stays inside.
    const PixelBox r = drawable();
    // With x from 20.3 to 30.3 in a wide enough frame, this gives floor(19.3) = 19 and ceil(31.3)
    // = 32, so [19, 32).
    return {pixels::floorWithin(minX - 1, r.x0, r.x1), pixels::floorWithin(minY - 1, r.y0, r.y1),
            pixels::ceilWithin(maxX + 1, r.x0, r.x1), pixels::ceilWithin(maxY + 1, r.y0, r.y1)};
}

// A cover may be too small but not too large, or draws still showing would count as hidden. Hence
// nothing when a channel is masked off, as the old value stays there, and nothing beyond the
// drawable pixels.
PixelBox FramePlanner::coverOf(const Quad& q) const {
    PixelBox out;
    if (!covers_ || !writeAll_ || !covers_->coverBox(q, out)) return kNone;
    out = frameplan::intersect(out, drawable());
    return isEmpty(out) ? kNone : out;
}

bool FramePlanner::note(Hash h, const PixelBox& box, const PixelBox& cover, const std::vector<PixelBox>*& pieces) {
    pieces = nullptr;
    if (!pushed_.empty()) {
        // Drawn in full whatever the plan, the rectangles or an earlier divergence say: those
        // speak of the screen's pixels, not the target's.
        pushed_.back().sum.value(h.h);
        return backend_ != nullptr;
    }
    // Clipped away wholly: it draws nothing, in either walk.
    if (isEmpty(box)) return false;
    h.mix(&box, sizeof box);
    const size_t index = draws_->size();
    // Listed before any check, so the follow's list goes on growing after it has diverged.
    draws_->push_back({h.h, box, cover});
    if (!backend_ || diverged_) return false;
    // Equal hashes at equal indexes are what allow shown_, worked out from the plan, to be read by
    // this index below.
    if (plan_ && (index >= plan_->size() || (*plan_)[index].hash != h.h)) {
        diverged_ = true;
        return false;
    }
    if (!shown_ || index >= shown_->state.size()) return true;
    switch (shown_->state[index]) {
        case frameplan::Visibility::Whole: return true;
        case frameplan::Visibility::Hidden: ++skipped_; return false;
        case frameplan::Visibility::Pieces: break;
    }
    ++cut_;
    // With first = 4 and count = 2 this copies pieces 4 and 5. pieces_ is reused, so the pointer
    // handed out holds good until the next draw in pieces.
    const auto from = shown_->pieces.begin() + shown_->first[index];
    pieces_.assign(from, from + shown_->count[index]);
    pieces = &pieces_;
    return true;
}

// Two pieces and three rectangles make up to six clipped draws. Neither set may overlap within
// itself, or a translucent draw would be blended twice on the shared pixels.
template <class Draw>
void FramePlanner::pass(const PixelBox& box, const std::vector<PixelBox>* pieces, Draw&& draw) {
    if (!pushed_.empty() || (!rects_ && !pieces)) {
        draw();
        return;
    }
    const PixelBox all{0, 0, frameW_, frameH_};
    const size_t np = pieces ? pieces->size() : 1;
    const size_t nr = rects_ ? rects_->size() : 1;
    for (size_t i = 0; i < np; ++i) {
        const PixelBox& p = pieces ? (*pieces)[i] : box;
        for (size_t j = 0; j < nr; ++j) {
            const PixelBox clip = frameplan::intersect(p, rects_ ? (*rects_)[j] : all);
            if (isEmpty(clip)) continue;
            backend_->setScreenClip(&clip);
            draw();
        }
    }
    // Draws into a pushed target, and passes without rectangles or pieces, set no clip of their
    // own, so none may be left behind.
    backend_->setScreenClip(nullptr);
}

void FramePlanner::drawQuad(const Quad& q) {
    Hash h;
    h.value('Q');
    mixState(h);
    mixQuad(h, q);
    const bool screen = pushed_.empty();
    // toPixels_ maps to the screen, so a box means nothing while a target is pushed.
    const PixelBox box = screen ? quadBox(q) : kNone;
    const std::vector<PixelBox>* pieces;
    if (note(h, box, screen ? coverOf(q) : kNone, pieces)) pass(box, pieces, [&] { backend_->drawQuad(q); });
}

void FramePlanner::drawQuads(const Quad* quads, size_t count) {
    if (!quads) return;
    Hash h;
    h.value('B');
    mixState(h);
    h.value(count);
    const bool screen = pushed_.empty();
    PixelBox box = kNone;
    for (size_t i = 0; i < count; ++i) {
        mixQuad(h, quads[i]);
        if (screen) box = frameplan::unite(box, quadBox(quads[i]));
    }
    const std::vector<PixelBox>* pieces;
    // The whole batch is one entry. Its united box may hold gaps between quads, so it claims no
    // cover.
    if (note(h, box, kNone, pieces)) pass(box, pieces, [&] { backend_->drawQuads(quads, count); });
}

void FramePlanner::drawTriangles(const TriangleMesh& mesh) {
    Hash h;
    h.value('T');
    mixState(h);
    mixTexture(h, mesh.texture);
    h.value(mesh.triangleCount);
    if (mesh.vertices) h.mix(mesh.vertices, sizeof(MeshVertex) * 3 * mesh.triangleCount);
    if (mesh.triangleOpacity) h.mix(mesh.triangleOpacity, mesh.triangleCount);
    const uint8_t bytes[5] = {mesh.color.r, mesh.color.g, mesh.color.b, mesh.opacity, mesh.smooth};
    h.mix(bytes, sizeof bytes);
    const uint32_t blend[2] = {mesh.blend.src, mesh.blend.dst};
    h.mix(blend, sizeof blend);
    PixelBox box = kNone;
    if (pushed_.empty() && mesh.vertices && mesh.triangleCount > 0) {
        const AffineTransform& s = toPixels_;
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        for (size_t i = 0; i < 3 * mesh.triangleCount; ++i) {
            const Vec2 p = mesh.vertices[i].position;
            const double x = double(s.a) * p.x + double(s.c) * p.y + s.tx, y = double(s.b) * p.x + double(s.d) * p.y + s.ty;
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        const PixelBox r = drawable();
        // The far side gets two pixels to spare, since the software renderer bounds a mesh run at
        // ceil(max) + 1: for 30.3 that is 32, and here it is 33.
        box = {pixels::floorWithin(minX - 1, r.x0, r.x1), pixels::floorWithin(minY - 1, r.y0, r.y1),
               pixels::ceilWithin(maxX + 2, r.x0, r.x1), pixels::ceilWithin(maxY + 2, r.y0, r.y1)};
    }
    const std::vector<PixelBox>* pieces;
    if (note(h, box, kNone, pieces)) pass(box, pieces, [&] { backend_->drawTriangles(mesh); });
}

void FramePlanner::clear(Color4F c) {
    Hash h;
    h.value('C');
    const float v[4] = {c.r, c.g, c.b, c.a};
    h.mix(v, sizeof v);
    if (!pushed_.empty()) {
        // What was there before no longer shows (all of it, unless a clip box keeps some).
        Pushed& p = pushed_.back();
        mixState(h);
        if (clipBox()) {
            p.sum.value(h.h);
        } else {
            // The sum starts again from this clear: after draw A, clear, draw B, it tells of the
            // clear and B alone, and popTarget need not mix in the frame number.
            p.sum = h;
            p.cleared = true;
        }
        if (backend_) backend_->clear(c);
        return;
    }
    // All of the frame (within the clip box), whatever the window clip and the channels.
    mixState(h);
    const PixelBox all = clipped({0, 0, frameW_, frameH_});
    const std::vector<PixelBox>* pieces;
    // The box is also the cover, so a clear can hide every earlier draw inside it.
    if (note(h, all, all, pieces)) pass(all, pieces, [&] { backend_->clear(c); });
}

// A null target is not stacked, so it must not be matched by a popTarget, which would take off the
// target below.
void FramePlanner::pushTarget(RenderTarget* target) {
    if (!target) return;
    pushed_.push_back({target, Hash{}, false});
    if (backend_) backend_->pushTarget(target);
}

void FramePlanner::popTarget() {
    if (backend_) backend_->popTarget();
    if (pushed_.empty()) return;
    Pushed p = pushed_.back();
    pushed_.pop_back();
    // A drawing onto what the target held before depends on that too: it is new each frame.
    if (!p.cleared) p.sum.value(frameNumber_);
    const void* pixels = p.target->image();
    // One entry per image: a target drawn into again this frame replaces its sum, and draws hashed
    // from then on see the new one.
    for (auto& [image, sum] : drawnInto_)
        if (image == pixels) {
            sum = p.sum.h;
            return;
        }
    drawnInto_.push_back({pixels, p.sum.h});
}

void FramePlanner::setColorMask(bool r, bool g, bool b, bool a) {
    mask_[0] = r, mask_[1] = g, mask_[2] = b, mask_[3] = a;
    // Lets coverOf claim covers, while mask_ itself goes into every draw's hash.
    writeAll_ = r && g && b && a;
    if (backend_) backend_->setColorMask(r, g, b, a);
}

void FramePlanner::windowClipChanged() {
    if (backend_) backend_->setWindowClip(windowClip());
}

void FramePlanner::clipBoxChanged() {
    if (backend_) backend_->setClipBox(clipBox());
}

void FramePlanner::beginFrame() {
    if (!backend_) return;
    if (!rects_) {
        backend_->beginFrame();
        return;
    }
    // The frame is cleared only where it is composited again.
    backend_->setScreenClip(&kNone);
    backend_->beginFrame();
    for (const PixelBox& r : *rects_) {
        backend_->setScreenClip(&r);
        backend_->clear(kFrameBackground);
    }
    backend_->setScreenClip(nullptr);
}

void FramePlanner::endFrame() {
    if (backend_) backend_->endFrame();
}

}  // namespace tw
