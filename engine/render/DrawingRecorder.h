#pragma once
// A backend that draws nothing yet: it keeps the quads, clears, colour masks and window
// clips it is
// asked for, each quad holding its texture, so that the same drawing can be made later
// on a real backend, exactly as it would have been made now. Meshes, nested targets and
// pictures sampled from other render targets cannot be kept this way: the recorder then
// says so (kept() turns false) and the caller draws for real instead.
#include <cstdint>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace tw {

class DrawingRecorder final : public Renderer {
public:
    struct Op {
        enum class Kind : uint8_t { Quad, Mask, Clear, Clip } kind;
        Quad quad;               // Kind::Quad
        RefPtr<Texture> texture; // keeps quad.texture alive until played
        bool mask[4];            // Kind::Mask; Kind::Clip: mask[0], the window clip
        Color4F color;           // Kind::Clear
    };

    // Starts keeping ops anew into `ops` (appended to), which the caller owns, with the
    // window clip as `windowClip` (not kept: the caller's ops say where they begin).
    void start(std::vector<Op>* ops, bool windowClip = true);
    bool kept() const { return kept_; }

    void setViewport(const ViewFit&) override {}
    void beginFrame() override {}
    void endFrame() override {}
    void drawQuad(const Quad& q) override;
    void pushTarget(RenderTarget*) override { kept_ = false; }
    void popTarget() override { kept_ = false; }
    void clear(Color4F c) override;
    void setColorMask(bool r, bool g, bool b, bool a) override;
    void drawTriangles(const TriangleMesh&) override { kept_ = false; }

private:
    void windowClipChanged() override;
    // Drawing under a clip box is not kept: it is made at once.
    void clipBoxChanged() override { kept_ = false; }
    std::vector<Op>* ops_ = nullptr;
    bool kept_ = true;
};

}  // namespace tw
