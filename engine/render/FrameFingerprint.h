#pragma once
// A backend that draws nothing: it sums up everything it is asked to draw into one
// number. Two frames with the same fingerprint ask for the same drawing, so the second
// can be skipped (the frame on screen is already that picture). Pixels drawn into
// render targets outside the frame are not seen here; the director asks the real
// backend for those. While a clip box is set, a draw that lands wholly outside it (in
// window points; the current target's mapping is not known here) draws nothing and is
// not summed.
#include <cstdint>

#include "engine/render/Renderer.h"

namespace tw {

class FrameFingerprint : public Renderer {
public:
    // Starts a new sum; what frames the drawing lands in is part of it.
    void start(Size framePixels, float contentScale, Vec2 viewOffset);
    uint64_t value() const { return hash_; }

    void beginFrame() override {}
    void endFrame() override {}
    void drawQuad(const Quad& q) override;
    void drawQuads(const Quad* quads, size_t count) override;
    void pushTarget(RenderTarget* target) override;
    void popTarget() override;
    void clear(Color4F c) override;
    void setColorMask(bool r, bool g, bool b, bool a) override;
    void drawTriangles(const TriangleMesh& mesh) override;

private:
    void windowClipChanged() override;
    void clipBoxChanged() override;
    bool missesClipBox(Vec2 lo, Vec2 hi) const;
    void mix(const void* bytes, size_t n);
    void mixTexture(const Texture* texture);
    template <class T>
    void mixValue(const T& v) {
        mix(&v, sizeof v);
    }
    uint64_t hash_ = 0;
};

}  // namespace tw
