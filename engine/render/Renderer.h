#pragma once
// The one contract a drawing backend implements. Coordinates handed in are window
// points (y up); the backend maps them to the pixels of its current target.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/ViewFit.h"

namespace tw {

class Texture;
class RenderTarget;
struct PixelBox;

// What a frame is cleared to before anything is drawn.
inline constexpr Color4F kFrameBackground{0, 0, 0, 1};

// OpenGL blend factor values, as the game sets them.
namespace gl {
inline constexpr uint32_t ZERO = 0;
inline constexpr uint32_t ONE = 1;
inline constexpr uint32_t SRC_COLOR = 0x0300;
inline constexpr uint32_t ONE_MINUS_SRC_COLOR = 0x0301;
inline constexpr uint32_t SRC_ALPHA = 0x0302;
inline constexpr uint32_t ONE_MINUS_SRC_ALPHA = 0x0303;
inline constexpr uint32_t DST_ALPHA = 0x0304;
inline constexpr uint32_t ONE_MINUS_DST_ALPHA = 0x0305;
inline constexpr uint32_t DST_COLOR = 0x0306;
inline constexpr uint32_t ONE_MINUS_DST_COLOR = 0x0307;
}  // namespace gl

struct BlendFunc {
    uint32_t src = gl::ONE;
    uint32_t dst = gl::ONE_MINUS_SRC_ALPHA;
    constexpr bool operator==(const BlendFunc&) const = default;
};

// One textured (or solid) rectangle.
struct Quad {
    const Texture* texture = nullptr;  // null: a solid quad of `color`
    Rect source;                       // in the texture's own pixel units (y down from top-left)
    bool sourceRotated = false;        // the source region is stored rotated 90° clockwise
    bool flipX = false, flipY = false;
    Size size;                         // quad size in its local points
    AffineTransform transform;         // local points (y up, origin bottom-left) -> window points
    Color3B color{255, 255, 255};      // tint, multiplied into the texture
    uint8_t opacity = 255;
    BlendFunc blend;
};

// One corner of a textured triangle.
struct MeshVertex {
    Vec2 position;  // window points
    Vec2 source;    // in the texture's own pixel units as stored (y down from the top-left row)
};

// Textured triangles drawn as one piece: every pixel the mesh covers belongs to exactly
// one triangle, so a picture cut into many pieces (grid effects, flips, page curls,
// radial progress) shows no seams between them. Triangles are drawn in order.
struct TriangleMesh {
    const Texture* texture = nullptr;
    const MeshVertex* vertices = nullptr;      // three per triangle
    size_t triangleCount = 0;
    const uint8_t* triangleOpacity = nullptr;  // optional: one per triangle, times `opacity`
    Color3B color{255, 255, 255};              // tint, multiplied into the texture
    uint8_t opacity = 255;
    BlendFunc blend;
    // Filtered sampling; off samples the nearest texel (cheaper, for pieces in quick motion).
    bool smooth = true;
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // The frame to draw: its size in pixels and where the window's points land on it.
    // A backend that keeps no frame (a recorder) may ignore it.
    virtual void setViewport(const ViewFit& fit) {}
    // Starts a frame on the screen target.
    virtual void beginFrame() = 0;
    virtual void endFrame() = 0;
    virtual void drawQuad(const Quad& q) = 0;
    // Quads drawn in order, as drawQuad one by one would draw them (to within one step
    // per channel): particles come in hundreds a frame, and a backend can then set up
    // once for the lot (a GPU one would send them as one vertex buffer).
    virtual void drawQuads(const Quad* quads, size_t count) {
        for (size_t i = 0; i < count; ++i) drawQuad(quads[i]);
    }
    // Subsequent draws go to `target` until popTarget.
    virtual void pushTarget(RenderTarget* target) = 0;
    virtual void popTarget() = 0;
    // Clears the current target (all of it, ignoring the colour mask and the window
    // clip; only the clip box's part of it while one is set).
    virtual void clear(Color4F c) = 0;
    // Which channels subsequent draws write, as glColorMask.
    virtual void setColorMask(bool r, bool g, bool b, bool a) = 0;
    // Writes the frame as last drawn to a PNG file; false (logged) when it cannot.
    virtual bool saveFrame(const std::string& pngPath) { return false; }
    // Draws a textured triangle mesh; a backend without meshes draws nothing.
    virtual void drawTriangles(const TriangleMesh& mesh) {}
    // Confines what is drawn onto the frame (clears and the start of a frame included) to
    // `box` of its pixels as well; null lifts it. False from a backend that cannot, which
    // is then only ever asked for whole frames.
    virtual bool setScreenClip(const PixelBox* box) { return false; }
    // The frame pixels `q` drawn onto the frame now would leave wholly its own, opaque
    // colour, whatever was under them; false when the backend knows of none.
    virtual bool coverBox(const Quad& q, PixelBox& out) const { return false; }

    // While on, draws land only inside the viewport's window (its points as the current
    // target maps them), never in the margins a frame of another shape shows beside it:
    // what a screen keeps just past its edges stays out of sight on every frame. The
    // director turns it on for each frame; nodes that carry a screen's backdrop on into
    // the margins turn it off while they draw. Pushing or popping a target leaves it be.
    void setWindowClip(bool on) {
        if (on == windowClip_) return;
        windowClip_ = on;
        windowClipChanged();
    }
    bool windowClip() const { return windowClip_; }

    // While set, draws land only inside `box`: window points, each edge rounded to the
    // pixel edge nearest it on the current target, on top of the window clip (a clip
    // box does not reach the margins any further than the window clip lets it). Null
    // lifts it. ClipTo (below) narrows it for a while.
    void setClipBox(const Rect* box) {
        if (!box && !hasClipBox_) return;
        if (box && hasClipBox_ && *box == clipBox_) return;
        hasClipBox_ = box != nullptr;
        if (box) clipBox_ = *box;
        clipBoxChanged();
    }
    const Rect* clipBox() const { return hasClipBox_ ? &clipBox_ : nullptr; }

protected:
    // Called after the window clip changed (a backend that keeps state sets it here).
    virtual void windowClipChanged() {}
    // Called after the clip box changed.
    virtual void clipBoxChanged() {}
    // Sets the clip without telling anyone (a recorder starting afresh).
    void resetWindowClip(bool on) { windowClip_ = on; }

private:
    bool windowClip_ = false;
    bool hasClipBox_ = false;
    Rect clipBox_;
};

// Narrows the clip box to `box` (within any clip box already set) for as long as it
// lives, and puts back what was set before.
class ClipTo {
public:
    ClipTo(Renderer& r, const Rect& box) : r_(r), had_(r.clipBox() != nullptr) {
        if (had_) was_ = *r.clipBox();
        Rect b = box;
        if (had_) {
            const float x0 = std::max(box.minX(), was_.minX()), y0 = std::max(box.minY(), was_.minY());
            const float x1 = std::min(box.maxX(), was_.maxX()), y1 = std::min(box.maxY(), was_.maxY());
            b = Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
        }
        r_.setClipBox(&b);
    }
    ~ClipTo() { r_.setClipBox(had_ ? &was_ : nullptr); }
    ClipTo(const ClipTo&) = delete;
    ClipTo& operator=(const ClipTo&) = delete;

private:
    Renderer& r_;
    bool had_;
    Rect was_;
};

// Turns the window clip off for as long as it lives, when `open` (a node that draws into
// the margins), and puts it back as it was.
class MarginsOpen {
public:
    MarginsOpen(Renderer& r, bool open) : r_(r), was_(r.windowClip()), open_(open && was_) {
        if (open_) r_.setWindowClip(false);
    }
    ~MarginsOpen() {
        if (open_) r_.setWindowClip(was_);
    }
    MarginsOpen(const MarginsOpen&) = delete;
    MarginsOpen& operator=(const MarginsOpen&) = delete;

private:
    Renderer& r_;
    bool was_, open_;
};

}  // namespace tw
