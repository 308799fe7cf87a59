#pragma once
// The software renderer: every quad is one pixman composite onto the current target, at
// frame resolution, on premultiplied ARGB32. Blending follows the GL model the game was
// written against: the texture times the vertex colour (r·a, g·a, b·a, a)/255, then the
// blend pair.
#include <pixman.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/FilteredBlend.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/ResampleCache.h"

namespace tw {

class PixmanRenderer : public Renderer {
public:
    // A frame of one pixel until setViewport gives it the real size and mapping.
    PixmanRenderer();
    ~PixmanRenderer() override;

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
    bool setScreenClip(const PixelBox* box) override;
    bool coverBox(const Quad& q, PixelBox& out) const override;

    // The frame the desktop window presents: premultiplied ARGB32, rows top-down.
    pixman_image_t* frameImage() const { return screen_.image(); }
    const RenderTarget& frame() const { return screen_; }
    // Pictures kept resampled at the scale they are drawn at (on by default).
    ResampleCache& resampleCache() { return resampled_; }
    RenderTarget& currentTarget() const { return *targets_.back(); }
    // The pixels of `t` draws may touch now: all of it, or the window's part of it while
    // the window clip is on, within the clip box when one is set; on the frame, within
    // the screen clip as well.
    PixelBox drawable(const RenderTarget& t) const;

    // What the composites have written since the last reset: how many landed in a target
    // and the pixels of their boxes, clipped to it (a pixel written twice counts twice).
    struct DrawStats {
        uint64_t composites = 0;
        uint64_t pixelsCovered = 0;
    };
    const DrawStats& drawStats() const { return stats_; }
    void resetDrawStats() { stats_ = {}; }

private:
    void noteDrawn(int x0, int y0, int x1, int y1) {
        ++stats_.composites;
        stats_.pixelsCovered += static_cast<uint64_t>(x1 - x0) * static_cast<uint64_t>(y1 - y0);
    }
    DrawStats stats_;
    struct QuadPlan;
    struct FilteredQuad;
    // False when the quad draws nothing.
    bool planQuad(const Quad& q, QuadPlan& plan) const;
    // 1: ready for the filtered blend; 0: draws nothing; -1: drawn on its own.
    int prepareFiltered(const Quad& q, FilteredQuad& f) const;
    // The stored pixels a planned quad samples; false when it samples none.
    static bool samplerFor(const Texture& tex, const QuadPlan& p, filtered::Sampler& out);
    void drawFiltered(const std::vector<FilteredQuad>& run, RenderTarget& t);
    void syncScreen();
    ViewFit fit_;
    bool hasFit_ = false;
    void drawGeneral(const Quad& q, RenderTarget& t, pixman_image_t* src, pixman_image_t* mask, int srcX,
                     int srcY, int x0, int y0, int x1, int y1, const double inv[6]);
    void ensureScratch(int w, int h);
    pixman_image_t* tintMask(const Quad& q, bool& componentAlpha);
    void ensureTriangleMask(int w, int h);

    // drawable() before the screen clip: what a draw's kept resampling is made for, so
    // that the same draw clipped to other damage each frame still finds it.
    PixelBox unclipped(const RenderTarget& t) const;

    RenderTarget screen_;
    std::vector<RenderTarget*> targets_;
    bool hasScreenClip_ = false;
    PixelBox screenClip_{0, 0, 0, 0};
    pixman_image_t* scratch_ = nullptr;
    int scratchW_ = 0, scratchH_ = 0;
    // 1x1 repeating images whose one pixel is rewritten per draw: no allocation per quad.
    pixman_image_t* alphaMask_ = nullptr;   // a8, unified opacity
    pixman_image_t* colorMask_ = nullptr;   // a8r8g8b8, component alpha tint
    pixman_image_t* solidFill_ = nullptr;   // a8r8g8b8, repeat normal (axis-aligned solid quads)
    pixman_image_t* solidShape_ = nullptr;  // a8r8g8b8, repeat none (transformed solid quads)
    // a1 coverage of the triangles drawn with one source transform (meshes).
    pixman_image_t* triangleMask_ = nullptr;
    std::vector<pixman_triangle_t> triangles_;
    bool writeR_ = true, writeG_ = true, writeB_ = true, writeA_ = true;
    // A batch's run of filtered quads and how its rows are shared out.
    std::vector<FilteredQuad> run_;
    ResampleCache resampled_;
    std::vector<double> rowWeights_;
    std::vector<int> bandCuts_;
};

}  // namespace tw
