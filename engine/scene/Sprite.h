#pragma once
// A node that shows one rectangle of a texture: a whole picture, a sheet frame, or any
// sub-rectangle the game sets. Content size is the rectangle's size in the picture's
// own pixels; drawing is one quad through the node-to-world transform.
#include <string>

#include <memory>

#include "engine/base/RefPtr.h"
#include "engine/render/Renderer.h"
#include "engine/scene/MarginEdges.h"
#include "engine/scene/Node.h"

namespace tw {

class Texture;
class SpriteFrame;

class Sprite : public Node {
public:
    // All autoreleased. A picture that cannot be loaded gives a sprite of the magenta
    // placeholder (the error is logged once per name), never null; an unknown frame
    // name gives null, after one log line naming it.
    static Sprite* create();
    static Sprite* create(const std::string& file);
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithTexture(Texture* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& name);
    ~Sprite() override;

    const char* typeName() const override { return "sprite"; }
    // The file or frame name this sprite shows (empty for a bare texture).
    const std::string& pictureName() const { return pictureName_; }
    void setPictureName(std::string n) { pictureName_ = std::move(n); }

    // --- texture and rectangle -----------------------------------------------
    // Keeps the current texture rectangle and content size: callers swap pictures of
    // the same layout and expect the old rectangle.
    void setTexture(Texture* texture);
    Texture* texture() const { return texture_.get(); }
    // The rectangle in the texture's pixels; the content size becomes its size.
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, Size untrimmedSize);
    const Rect& textureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }
    // Where the trimmed rectangle sits inside the untrimmed content (points, y up).
    Vec2 offsetPosition() const { return offsetPosition_; }

    // Shows the given frame: its texture, rectangle, rotation and trim.
    void setDisplayFrame(SpriteFrame* frame);
    // The frame being shown, as a new autoreleased frame of the current state.
    SpriteFrame* displayFrame() const;
    bool isFrameDisplayed(SpriteFrame* frame) const;

    // --- appearance -------------------------------------------------------------
    void setFlipX(bool f) { flipX_ = f; }
    void setFlipY(bool f) { flipY_ = f; }
    bool isFlipX() const { return flipX_; }
    bool isFlipY() const { return flipY_; }
    void setBlendFunc(BlendFunc b) { blend_ = b; }
    BlendFunc blendFunc() const { return blend_; }

    void draw(Renderer& r, const AffineTransform& nodeToWorld) override;

protected:
    Sprite();
    bool initWithTexture(Texture* texture, const Rect& rect, bool rotated);

    RefPtr<Texture> texture_;
    // Made when the sprite first carries its edges on into the margins.
    std::unique_ptr<MarginEdges> edges_;
    Rect rect_;
    bool rectRotated_ = false;
    Vec2 offsetPosition_;
    // The frame's trim offset as the sheet gave it (centre-relative, pixels).
    Vec2 frameOffset_;
    bool flipX_ = false, flipY_ = false;
    BlendFunc blend_;
    std::string pictureName_;
};

}  // namespace tw
