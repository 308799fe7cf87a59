#pragma once
// The backend that draws nothing: what the engine holds until a host installs a real
// one (scene tests that look at no pixels), so that no caller has to ask first.
#include "engine/render/Renderer.h"

namespace tw {

class NullRenderer final : public Renderer {
public:
    void setViewport(const ViewFit&) override {}
    void beginFrame() override {}
    void endFrame() override {}
    void drawQuad(const Quad&) override {}
    void drawQuads(const Quad*, size_t) override {}
    void pushTarget(RenderTarget*) override {}
    void popTarget() override {}
    void clear(Color4F) override {}
    void setColorMask(bool, bool, bool, bool) override {}
};

}  // namespace tw
