/*
 * Draws a rectangle of a texture as one quad, placed within a content size that may be larger when
 * the picture was trimmed. The create functions and setDisplayFrame() all lead to
 * setTextureRect(), which derives the content size and the picture's offset; draw() turns these
 * into a quad, mirroring the offset when flipped. pictureName_ follows whichever file, texture or
 * frame was last shown.
 */
#include "engine/scene/Sprite.h"

#include "engine/base/Log.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

namespace tw {

Sprite::Sprite() { setAnchorPoint({0.5f, 0.5f}); }

Sprite::~Sprite() = default;

Sprite* Sprite::create() {
    auto* s = new Sprite();
    s->autorelease();
    return s;
}

Sprite* Sprite::create(const std::string& file) {
    Texture* t = TextureCache::instance().addImage(file);
    Sprite* s = createWithTexture(t);
    // Set last, so the requested file name replaces the texture's own name taken in
    // initWithTexture().
    s->pictureName_ = file;
    return s;
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    Texture* t = TextureCache::instance().addImage(file);
    // The placeholder has its own size; a rectangle meant for the real picture would
    // cut into nothing.
    Sprite* s = t->isPlaceholder() ? createWithTexture(t) : createWithTexture(t, rect);
    s->pictureName_ = file;
    return s;
}

// A null texture still yields a sprite, with an empty rectangle, which draws nothing until it is
// given a texture.
Sprite* Sprite::createWithTexture(Texture* texture) {
    return createWithTexture(texture, texture ? Rect({0, 0}, texture->contentSize()) : Rect(), false);
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect, bool rotated) {
    Sprite* s = create();
    s->initWithTexture(texture, rect, rotated);
    return s;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    Sprite* s = create();
    if (!frame) {
        logError("Sprite: created with no sprite frame");
        // Returns an empty sprite here, whereas createWithSpriteFrameName() returns null for an
        // unknown name, so its callers must check.
        return s;
    }
    s->setDisplayFrame(frame);
    s->pictureName_ = frame->name();
    return s;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::instance().spriteFrameByName(name);
    if (!frame) {
        logError("Sprite: no sprite frame named %s", name.c_str());
        return nullptr;
    }
    Sprite* s = createWithSpriteFrame(frame);
    s->pictureName_ = name;
    return s;
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rect, bool rotated) {
    texture_ = RefPtr<Texture>::retain(texture);
    if (texture && !texture->name().empty()) pictureName_ = texture->name();
    // setTextureRect() reads this offset, so one left from an earlier frame would shift the new
    // picture.
    frameOffset_ = {};
    setTextureRect(rect, rotated, rect.size);
    return texture != nullptr;
}

void Sprite::setTexture(Texture* texture) {
    if (texture == texture_.get()) return;
    // Read before texture_ is replaced. A sprite that already had a texture keeps its rectangle,
    // even if the new picture has another size.
    const bool hadNone = !texture_;
    texture_ = RefPtr<Texture>::retain(texture);
    if (texture && !texture->name().empty()) pictureName_ = texture->name();
    // A bare sprite given its first texture shows all of it.
    if (hadNone && texture && rect_.size.width == 0 && rect_.size.height == 0)
        setTextureRect(Rect({0, 0}, texture->contentSize()));
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, Size untrimmedSize) {
    rect_ = rect;
    rectRotated_ = rotated;
    setContentSize(untrimmedSize);
    // Centres the trimmed picture in the untrimmed size, then adds the frame's offset. A 60x40
    // picture cut from 100x80 with offset (5, -3) lands at (5 + 20, -3 + 20) = (25, 17).
    offsetPosition_ = {frameOffset_.x + (untrimmedSize.width - rect.size.width) / 2,
                       frameOffset_.y + (untrimmedSize.height - rect.size.height) / 2};
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
    if (!frame) {
        logError("Sprite %s: asked to show no sprite frame", pictureName_.c_str());
        return;
    }
    if (frame->texture() != texture_.get()) texture_ = RefPtr<Texture>::retain(frame->texture());
    // Must precede setTextureRect(), which works out the position from it.
    frameOffset_ = frame->offset();
    if (!frame->name().empty()) pictureName_ = frame->name();
    setTextureRect(frame->rect(), frame->isRotated(), frame->originalSize());
}

// Builds a new frame from the current state on every call, so compare with isFrameDisplayed(), not
// by pointer. The content size stands in as the original size.
SpriteFrame* Sprite::displayFrame() const {
    SpriteFrame* f = SpriteFrame::create(texture_.get(), rect_, rectRotated_, frameOffset_, contentSize_);
    f->setName(pictureName_);
    return f;
}

// Offset and original size are not compared: frames sharing texture, rectangle and rotation count
// as the same.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    return frame && frame->texture() == texture_.get() && frame->rect() == rect_ &&
           frame->isRotated() == rectRotated_;
}

void Sprite::draw(Renderer& r, const AffineTransform& nodeToWorld) {
    if (!texture_ || rect_.size.width <= 0 || rect_.size.height <= 0) return;
    Quad q;
    q.texture = texture_.get();
    q.source = rect_;
    q.sourceRotated = rectRotated_;
    q.flipX = flipX_;
    q.flipY = flipY_;
    q.size = rect_.size;
    // A trimmed frame sits where the packer cut it from; flipping mirrors that place.
    Vec2 at = offsetPosition_;
    // Continuing the 100-wide example, a picture 60 wide at 25 moves to 100 - 25 - 60 = 15,
    // swapping its left and right gaps.
    if (flipX_) at.x = contentSize_.width - at.x - rect_.size.width;
    if (flipY_) at.y = contentSize_.height - at.y - rect_.size.height;
    q.transform = nodeToWorld.after(AffineTransform::translation(at.x, at.y));
    q.color = color_;
    q.opacity = opacity_;
    q.blend = blend_;
    r.drawQuad(q);
    if (extendsToMargins_) {
        // Made on the first draw that needs it and then kept; it works from the finished quad, so
        // it comes after every field is set.
        if (!edges_) edges_ = std::make_unique<MarginEdges>();
        edges_->draw(r, q);
    }
}

}  // namespace tw
