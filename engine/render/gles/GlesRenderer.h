#pragma once
// The GPU renderer: OpenGL ES 2, the same pictures as the software renderer (to within
// rounding), drawn by the GPU.
//
// How it keeps the two the same: every quad lands on the target pixels the software
// renderer would touch (its pixel bounds for the three common blend pairs, the pixels
// whose centres it covers for the rest), sampled by a shader that filters the way pixman
// does (bilinear, 7-bit weights, nothing outside the picture's rectangle), tinted in
// premultiplied colour and blended by the blend pair itself.
//
// Pixels on the GPU are kept in the software renderer's byte order (premultiplied, blue
// first) and its row order (the top row first): pictures go up and render textures come
// back as they are, with no conversion. Render textures live as framebuffer objects;
// when one is done (popTarget) its pixels are read back into its RenderTarget, so
// whatever looks at them there (a test, a saved drawing) sees what was drawn, and a lost
// context loses nothing. The frame is read back only when asked for (frame(),
// saveFrame()).
//
// It draws with the GL ES 2 context current on its thread. A context that is gone and
// made anew (an Android surface lost and found) is noticed at the next frame: the GPU's
// copies are forgotten, not deleted (they went with their context), and made again.
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/ViewFit.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/gles/EglContext.h"

namespace tw {

class Texture;

class GlesRenderer : public Renderer {
public:
    // `context`: one of our own to own and draw with (headless, desktop); null draws with
    // whatever context the host has made current (Android). A frame of one pixel until
    // setViewport gives it the real size and mapping.
    explicit GlesRenderer(std::unique_ptr<EglContext> context = nullptr);
    ~GlesRenderer() override;

    void setViewport(const ViewFit& fit) override;
    void beginFrame() override;
    void endFrame() override;
    void drawQuad(const Quad& q) override;
    void drawQuads(const Quad* quads, size_t count) override;
    void pushTarget(RenderTarget* target) override;
    void popTarget() override;
    void clear(Color4F c) override;
    void setColorMask(bool r, bool g, bool b, bool a) override;
    bool saveFrame(const std::string& pngPath) override;
    void drawTriangles(const TriangleMesh& mesh) override;

    // False while there is no usable context (nothing is drawn then).
    bool ready() const { return ready_; }
    // The frame as last drawn, read back: premultiplied ARGB32, rows top-down.
    const RenderTarget& frame();
    // The GL texture holding the frame (byte and row order as above) and its size, in
    // the current context; 0 before the first frame.
    unsigned frameTexture() const;
    // GL objects this renderer holds now (tests: nothing leaks across contexts).
    size_t glObjectCount() const;

private:
    struct Vertex {
        float x, y;            // target pixels
        float u, v;            // stored texels
        float cx0, cy0, cx1, cy1;  // the texels that exist; outside them, transparent
        float r, g, b, a;      // premultiplied tint, in stored order
        float mode;            // 0 filtered, 1 nearest, 2 solid
    };
    struct GpuTexture {
        unsigned id = 0;
        int width = 0, height = 0;
        bool opaque = false;
        uint64_t lastFrame = 0;
    };
    struct GpuTarget {
        unsigned fbo = 0, texture = 0;
        int width = 0, height = 0;
        uint64_t version = 0;
        uint64_t lastFrame = 0;
        pixman_image_t* image = nullptr;
    };
    struct Sampling {
        unsigned id = 0;
        int width = 1, height = 1;
        bool opaque = false;
    };

    void checkContext();
    void setUp();
    void forgetAll(bool deleteObjects);
    void syncScreen();
    RenderTarget& top() const { return *stack_.back(); }
    GpuTarget& gpuTarget(RenderTarget& t);
    void bindTop();
    void applyScissor();
    bool scissorWanted() const { return (clipOn_ && hasFit_) || boxOn_; }
    void windowClipChanged() override;
    void clipBoxChanged() override;
    void readBack(RenderTarget& t);
    bool sampling(const Texture& tex, Sampling& out);
    void useState(const Sampling* tex, BlendFunc blend);
    void flush();
    void emitRect(float x0, float y0, float x1, float y1, const double uvMap[6], const float clip[4],
                  const float color[4], float mode);
    void emitTriangle(const double pos[6], const double uv[6], const float clip[4], const float color[4], float mode);
    void evictUnused();
    static void targetGone(const RenderTarget* t);

    std::unique_ptr<EglContext> own_;
    void* context_ = nullptr;
    bool ready_ = false;
    bool warnedNoContext_ = false;
    unsigned program_ = 0, buffer_ = 0, boundFbo_ = 0;
    int uTarget_ = -1, uTexSize_ = -1, uOpaque_ = -1, uTex_ = -1;

    RenderTarget screen_;
    ViewFit fit_;
    bool hasFit_ = false;
    bool screenStale_ = false;
    std::vector<RenderTarget*> stack_;
    std::unordered_map<uint64_t, GpuTexture> textures_;  // by texture serial
    std::unordered_map<const RenderTarget*, GpuTarget> targets_;
    uint64_t frames_ = 0;
    int maxTextureSize_ = 2048;
    std::unordered_set<uint64_t> tooLargeLogged_;
    int glErrorsLogged_ = 0;
    bool writeR_ = true, writeG_ = true, writeB_ = true, writeA_ = true;
    bool scissorOn_ = false;
    // The window clip the batch being gathered draws under.
    bool clipOn_ = false;
    // The clip box it draws under.
    bool boxOn_ = false;
    Rect box_;

    // The batch being gathered: one texture, one blend pair.
    std::vector<Vertex> vertices_;
    Sampling batchTex_;
    bool batchHasTexture_ = false;
    BlendFunc batchBlend_;
    bool batchOpen_ = false;
};

}  // namespace tw
