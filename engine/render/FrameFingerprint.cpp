/*
 * Folds a stream of draw calls into one 64-bit running hash, so that equal streams give equal
 * sums. start() must come first, as it resets the sum; after that each call appends its raw bytes
 * in call order, so the same quads in another order give another number. Quads and meshes are
 * first tested against the current clip box, and the clip hooks add the clip state itself to the
 * sum.
 */
#include "engine/render/FrameFingerprint.h"

#include <algorithm>
#include <cfloat>

#include "engine/render/Texture.h"

namespace tw {

// The hash carries over between calls, so mixing 4 bytes and then 8 equals mixing the same 12 at
// once. Boundaries leave no trace, which is why callers add tags and counts.
void FrameFingerprint::mix(const void* bytes, size_t n) {
    // FNV-1a: quick, and a frame's worth of quads is a few kilobytes at most.
    const auto* b = static_cast<const unsigned char*>(bytes);
    uint64_t h = hash_;
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    hash_ = h;
}

void FrameFingerprint::mixTexture(const Texture* texture) {
    // No texture counts as serial 0. The texels are not read, so a change of content shows only if
    // the serial changes.
    const uint64_t serial = texture ? texture->serial() : 0;
    mixValue(serial);
}

void FrameFingerprint::start(Size framePixels, float contentScale, Vec2 viewOffset) {
    hash_ = 1469598103934665603ull;
    const float frame[5] = {framePixels.width, framePixels.height, contentScale, viewOffset.x, viewOffset.y};
    mix(frame, sizeof frame);
}

bool FrameFingerprint::missesClipBox(Vec2 lo, Vec2 hi) const {
    const Rect* box = clipBox();
    // Touching edges count as a miss: with a box from x 0 to 100, a draw starting at 100 is left
    // out, one starting at 99.5 is kept.
    return box && (hi.x <= box->minX() || lo.x >= box->maxX() || hi.y <= box->minY() || lo.y >= box->maxY());
}

void FrameFingerprint::drawQuad(const Quad& q) {
    if (clipBox()) {
        const float w = q.size.width, h = q.size.height;
        Vec2 lo{FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX};
        // All four corners are needed because a turned or flipped quad can have its extremes at
        // any of them.
        for (Vec2 c : {Vec2{0, 0}, Vec2{w, 0}, Vec2{0, h}, Vec2{w, h}}) {
            const Vec2 p = q.transform.apply(c);
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)}, hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        if (missesClipBox(lo, hi)) return;
    }
    mixTexture(q.texture);
    const float f[16] = {q.source.origin.x, q.source.origin.y, q.source.size.width, q.source.size.height,
                         q.size.width,      q.size.height,     q.transform.a,       q.transform.b,
                         q.transform.c,     q.transform.d,     q.transform.tx,      q.transform.ty,
                         0,                 0,                 0,                   0};
    mix(f, sizeof f);
    const uint8_t bytes[7] = {q.sourceRotated, q.flipX, q.flipY, q.color.r, q.color.g, q.color.b, q.opacity};
    mix(bytes, sizeof bytes);
    const uint32_t blend[2] = {q.blend.src, q.blend.dst};
    mix(blend, sizeof blend);
}

void FrameFingerprint::drawQuads(const Quad* quads, size_t count) {
    // The count goes in before any clip test, so quads skipped in drawQuad() still show in it.
    mixValue(count);
    for (size_t i = 0; i < count; ++i) drawQuad(quads[i]);
}

void FrameFingerprint::pushTarget(RenderTarget* target) {
    const uint8_t tag = 'P';
    mixValue(tag);
    // The pointer's own value is mixed, not what the target holds.
    mixValue(target);
}

void FrameFingerprint::popTarget() {
    const uint8_t tag = 'p';
    mixValue(tag);
}

void FrameFingerprint::clear(Color4F c) {
    const float v[5] = {-1, c.r, c.g, c.b, c.a};
    mix(v, sizeof v);
}

void FrameFingerprint::setColorMask(bool r, bool g, bool b, bool a) {
    const uint8_t v[5] = {'M', r, g, b, a};
    mix(v, sizeof v);
}

void FrameFingerprint::windowClipChanged() {
    const uint8_t v[2] = {'C', windowClip()};
    mix(v, sizeof v);
}

void FrameFingerprint::clipBoxChanged() {
    const Rect* box = clipBox();
    // The leading 1 or 0 tells an empty box at the origin from no box at all.
    const float v[5] = {box ? 1.0f : 0.0f, box ? box->origin.x : 0, box ? box->origin.y : 0, box ? box->size.width : 0,
                        box ? box->size.height : 0};
    const uint8_t tag = 'K';
    mixValue(tag);
    mix(v, sizeof v);
}

void FrameFingerprint::drawTriangles(const TriangleMesh& mesh) {
    if (clipBox() && mesh.vertices) {
        Vec2 lo{FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX};
        for (size_t i = 0; i < mesh.triangleCount * 3; ++i) {
            const Vec2 p = mesh.vertices[i].position;
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)}, hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        // With no triangles the bounds stay inverted (lo at FLT_MAX), which counts as a miss, so
        // an empty mesh adds nothing while a box is set.
        if (missesClipBox(lo, hi)) return;
    }
    mixTexture(mesh.texture);
    mixValue(mesh.triangleCount);
    if (mesh.vertices) mix(mesh.vertices, sizeof(MeshVertex) * 3 * mesh.triangleCount);
    if (mesh.triangleOpacity) mix(mesh.triangleOpacity, mesh.triangleCount);
    const uint8_t bytes[5] = {mesh.color.r, mesh.color.g, mesh.color.b, mesh.opacity, mesh.smooth};
    mix(bytes, sizeof bytes);
    const uint32_t blend[2] = {mesh.blend.src, mesh.blend.dst};
    mix(blend, sizeof blend);
}

}  // namespace tw
