#pragma once
// An offscreen picture the game draws nodes into (begin, visit, end), then shows through
// its sprite. Its pixels are at frame resolution: a window-sized render texture holds
// exactly the pixels of the frame it is drawn over.
#include <memory>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/render/DrawingRecorder.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace tw {

class RenderTarget;
class Sprite;
class Texture;

enum class PixelFormat { RGBA8888 };

class RenderTexture : public Node {
public:
    // Autoreleased; w x h window points (RGBA8888, cleared to transparent).
    static RenderTexture* create(int widthPoints, int heightPoints, PixelFormat format = PixelFormat::RGBA8888);
    // Autoreleased: as big as all the frame shows (the window and any margins beside
    // it), and kept so when the frame changes shape, with what it holds staying where it
    // was in window points. Shown centred on the window's centre, it covers the frame;
    // it draws over the margins (reachesMargins).
    static RenderTexture* createCoveringView();
    ~RenderTexture() override;

    const char* typeName() const override { return "render_texture"; }

    // Draws after begin() go into this texture until end(), through visitNode (which may
    // keep them for later, see below), clipped to the window as on screen (nodes that
    // reach the margins excepted). Without a renderer (scenes that look at no pixels)
    // they go nowhere.
    void begin();
    void beginWithClear(float r, float g, float b, float a);
    // Draws `node` as it stands in the scene (its parent's world transform).
    void visitNode(Node* node);
    // Draws `node` as it stands in the space of `frame`, one of its ancestors: what the
    // texture then holds lines up with `frame`'s own coordinates, so a texture shown
    // inside `frame` (scaled or moved with it) is not scaled or moved twice.
    void visitNode(Node* node, const Node* frame);
    void end();
    // Clears all of it (the colour mask does not apply).
    void clear(float r, float g, float b, float a);
    // Which channels draws into it write, as glColorMask, until changed.
    void setColorMask(bool r, bool g, bool b, bool a);

    // The sprite that shows the texture, centred on this node. Flipped in y as a GL
    // render texture's is; keep it so and it shows upright.
    Sprite* sprite() const { return sprite_.get(); }
    Texture* texture() const { return texture_.get(); }
    // The pixels, with any drawing kept for later made first.
    RenderTarget& target() const;
    Size sizeInPoints() const { return points_; }
    bool coversView() const { return coversView_; }
    // One pixel, premultiplied a8r8g8b8, rows top-down (tests).
    uint32_t pixelAt(int x, int y) const;
    // Writes the texture as a PNG; false (logged) when it cannot.
    bool saveToFile(const std::string& pngPath) const;

    // Confines a texture covering the view to the part of it within `box` (window
    // points, each edge moved out to a whole pixel, within the view); null lifts it.
    // While confined, drawing into it and clearing it touch only that part, and only
    // that part is shown, at the window points it holds whatever moves this node: what
    // lies outside is never shown, for a caller that has it on screen already. An empty
    // part takes no drawing and shows nothing. The pixels stay stored at the frame's
    // places, so a picture drawn into it lands on exactly the pixels it lands on in the
    // frame. Ignored (logged) for other textures.
    void confineTo(const Rect* box);
    // The part it is confined to (whole pixels, in window points), or null.
    const Rect* confinement() const { return confined_ ? &part_ : nullptr; }
    bool confinedToNothing() const { return confined_ && (part_.size.width <= 0 || part_.size.height <= 0); }

    void visit(Renderer& r, const AffineTransform& parentToWorld) override;

    // Where nobody looks between frames (the headless driver), drawing into render
    // textures is kept and made only when their pixels are read: shown, saved, looked
    // at. What is made then is exactly what drawing at once would have made. Off by
    // default. Turning it off makes every kept drawing.
    static void setKeepsDrawingForLater(bool keep);
    static bool keepsDrawingForLater();

private:
    // Makes the kept drawing now.
    void settle() const;
    // A texture covering the view takes the frame's new shape: new pixels, the old ones
    // copied to the same window points.
    void followView();
    void makeTarget(Size points, float scale, Vec2 originPoints);
    void drawFor(Node* node, const AffineTransform& parentWorld);
    void fill(Color4F c) const;
    RenderTexture() = default;
    void applyColorMask(Renderer& r) const;
    // Makes `r` draw into the pixels (window clip on, within the part while confined),
    // and puts back what it drew into before.
    void pushOnto(Renderer& r);
    void popFrom(Renderer& r);

    std::unique_ptr<RenderTarget> target_;
    RefPtr<Texture> texture_;
    RefPtr<Sprite> sprite_;
    Size points_;
    bool drawing_ = false;
    bool coversView_ = false;
    // The window clip and clip box as they were before begin(), put back at end().
    bool clipBefore_ = false;
    bool boxBefore_ = false;
    Rect boxWas_;
    bool confined_ = false;
    Rect part_;
    // Window points at its bottom-left pixel corner, and the frame pixels per point.
    Vec2 origin_;
    float scale_ = 1;
    bool mask_[4] = {true, true, true, true};
    // This begin()..end() is being kept, not drawn.
    bool keeping_ = false;
    // What is kept, oldest first, since the last full clear.
    mutable std::vector<DrawingRecorder::Op> kept_;
};

}  // namespace tw
