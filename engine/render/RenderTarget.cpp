/*
 * Owns the pixman image behind a drawing surface, together with its size, its points-to-pixels
 * mapping and a version number. Allocating a new image takes a fresh version, so a holder of an
 * older number can tell the pixels were replaced.
 */
#include "engine/render/RenderTarget.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/render/PixelBounds.h"

namespace tw {
namespace {
// Shared by all targets, so two targets never get the same version.
std::atomic<uint64_t> versions{0};
std::atomic<RenderTarget::GoneHook> goneHook{nullptr};
}  // namespace

void RenderTarget::markChanged() { version_ = ++versions; }
void RenderTarget::setGoneHook(GoneHook hook) { goneHook = hook; }

RenderTarget::RenderTarget(int w, int h, float scale, Vec2 offset) : scale_(scale), offset_(offset) { resize(w, h); }

RenderTarget::~RenderTarget() {
    // Loaded once, so the pointer tested is the one called; the image is still alive while the
    // hook runs.
    if (GoneHook hook = goneHook.load()) hook(this);
    if (image_) pixman_image_unref(image_);
}

// Drops the old pixels, and pointers from image() must be fetched again.
void RenderTarget::resize(int w, int h) {
    w = std::clamp(w, 1, 16384);
    h = std::clamp(h, 1, 16384);
    if (image_) pixman_image_unref(image_);
    // pixman clears the bits it allocates.
    image_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, nullptr, w * 4);
    width_ = w;
    height_ = h;
    markChanged();
}

void RenderTarget::follow(const ViewFit& fit) {
    const int w = static_cast<int>(std::lround(fit.frame.width));
    const int h = static_cast<int>(std::lround(fit.frame.height));
    // An unchanged size keeps the image and its contents; only the mapping is updated.
    if (w != width() || h != height()) resize(w, h);
    setMapping(fit.scale, fit.offset);
}

// Ignores m.b and m.c, so it suits only unrotated, unskewed transforms. Min and max handle
// negative scales. Adding 0.5 before flooring rounds edges to the nearest pixel boundary: 1.4 to
// 3.6 gives 1 to 4.
PixelBox RenderTarget::pointsBoxOf(const AffineTransform& m, const Rect& points, int w, int h) {
    const double xa = double(m.a) * points.minX() + m.tx, xb = double(m.a) * points.maxX() + m.tx;
    const double ya = double(m.d) * points.minY() + m.ty, yb = double(m.d) * points.maxY() + m.ty;
    return {pixels::floorWithin(std::min(xa, xb) + 0.5, 0, w), pixels::floorWithin(std::min(ya, yb) + 0.5, 0, h),
            pixels::floorWithin(std::max(xa, xb) + 0.5, 0, w), pixels::floorWithin(std::max(ya, yb) + 0.5, 0, h)};
}

}  // namespace tw
