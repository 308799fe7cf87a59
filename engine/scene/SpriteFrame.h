#pragma once
// One picture inside a texture: the rectangle it occupies (texture pixels, y down), whether
// the packer stored it turned 90° clockwise, and how it was trimmed (the offset of the
// trimmed rectangle's centre from the untrimmed one's, y up, and the untrimmed size).
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

namespace tw {

class Texture;

class SpriteFrame : public Ref {
public:
    // Autoreleased. `rect` is in the texture's own pixels; with no original size given
    // the frame is untrimmed (original size = rect size).
    static SpriteFrame* create(Texture* texture, const Rect& rect);
    static SpriteFrame* create(Texture* texture, const Rect& rect, bool rotated, Vec2 offset,
                               Size originalSize);
    // Autoreleased; the whole picture of `file` through the texture cache.
    static SpriteFrame* create(const std::string& file);
    ~SpriteFrame() override;

    Texture* texture() const { return texture_.get(); }
    void setTexture(Texture* t);
    const Rect& rect() const { return rect_; }
    void setRect(const Rect& r) { rect_ = r; }
    bool isRotated() const { return rotated_; }
    Vec2 offset() const { return offset_; }
    Size originalSize() const { return originalSize_; }
    // The name the frame was registered under (frame cache) or the file it came from.
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

    bool sameAs(const SpriteFrame& o) const {
        return texture_.get() == o.texture_.get() && rect_ == o.rect_ && rotated_ == o.rotated_ &&
               offset_ == o.offset_ && originalSize_ == o.originalSize_;
    }

private:
    SpriteFrame() = default;

    RefPtr<Texture> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
    std::string name_;
};

}  // namespace tw
