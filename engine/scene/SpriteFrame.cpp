/*
 * Builds autoreleased frame records that hold a reference to their texture; Sprite copies the
 * fields out when it shows one.
 */
#include "engine/scene/SpriteFrame.h"

#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace tw {

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect) {
    return create(texture, rect, false, {}, rect.size);
}

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect, bool rotated, Vec2 offset, Size originalSize) {
    auto* f = new SpriteFrame();
    f->texture_ = RefPtr<Texture>::retain(texture);
    f->rect_ = rect;
    f->rotated_ = rotated;
    f->offset_ = offset;
    f->originalSize_ = originalSize;
    f->autorelease();
    return f;
}

SpriteFrame* SpriteFrame::create(const std::string& file) {
    Texture* t = TextureCache::instance().addImage(file);
    SpriteFrame* f = create(t, Rect({0, 0}, t->contentSize()));
    // Sprites that show the frame take this as their picture name.
    f->name_ = file;
    return f;
}

SpriteFrame::~SpriteFrame() = default;

// A sprite already showing this frame keeps the old texture until the frame is set on it again.
void SpriteFrame::setTexture(Texture* t) { texture_ = RefPtr<Texture>::retain(t); }

}  // namespace tw
