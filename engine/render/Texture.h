#pragma once
// A picture ready to draw. Engine-facing sizes and rectangles are in the picture's own
// pixels; the stored pixels are resampled once, at creation, to the frame's pixels per
// design unit (storage scale), so that drawing a picture at design scale is a 1:1 copy.
#include <pixman.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace tw {

struct DecodedImage;

class Texture : public Ref {
public:
    // Autoreleased. The pixels (premultiplied, the picture's own size) are resampled with
    // a box filter to `storageScale` stored pixels per own pixel on each axis.
    static Texture* createFromImage(const DecodedImage& image, Vec2 storageScale);
    // Autoreleased; at the cache's current storage scale (TextureCache::storageScale).
    static Texture* createFromImage(const DecodedImage& image);
    // Autoreleased; wraps pixels that are already stored at `storageScale` (render
    // textures). The texture keeps a reference to the image.
    static Texture* createWrapping(pixman_image_t* stored, Size contentSize, Vec2 storageScale);
    // Autoreleased; pixels already stored at `storageScale` that are the texture's own
    // from now on (it keeps a reference to the image; nobody else writes them).
    static Texture* createFromStored(pixman_image_t* stored, Size contentSize, Vec2 storageScale, bool opaque);
    // Autoreleased: the visible stand-in for a picture that could not be loaded.
    static Texture* createPlaceholder();
    ~Texture() override;

    Size contentSize() const { return size_; }
    int pixelsWide() const { return static_cast<int>(size_.width); }
    int pixelsHigh() const { return static_cast<int>(size_.height); }
    Vec2 storageScale() const { return scale_; }
    int storedWidth() const { return pixman_image_get_width(image_); }
    int storedHeight() const { return pixman_image_get_height(image_); }
    pixman_image_t* storedImage() const { return image_; }
    size_t bytes() const { return static_cast<size_t>(pixman_image_get_stride(image_)) * storedHeight(); }
    bool isPlaceholder() const { return placeholder_; }
    bool isOpaque() const { return opaque_; }
    // One texel past every edge of the stored pixels (and so of any view) can be read
    // safely; what is there means nothing. Not so for wrapped pixels.
    bool hasReadMargin() const { return readMargin_; }
    // The rows count from the bottom, as a GL render target's do: sprites showing it are
    // flipped in y, as they would be there, and the renderer takes that flip back out.
    bool rowsFromBottom() const { return rowsFromBottom_; }
    void setRowsFromBottom(bool b) { rowsFromBottom_ = b; }

    // Unique for the life of the process: a texture made later never has an earlier
    // one's serial, even at the same address.
    uint64_t serial() const { return serial_; }
    // The pixels are someone else's and may change between draws (render textures).
    bool isWrapping() const { return wrapping_; }
    // Moves whenever wrapped pixels are (or are to be) drawn into or cleared by their
    // owner: a frame showing this texture looks different once it moved.
    uint64_t writes() const { return writes_; }
    void noteWrite() { ++writes_; }
    // Wrapped pixels whose owner keeps its drawing for later (a render texture nobody has
    // looked at yet) are made by `settle` before anything reads them.
    void setSettle(std::function<void()> settle) { settle_ = std::move(settle); }
    void settle() const {
        if (settle_) settle_();
    }

    // The largest rectangle within stored pixels [x0, x1) x [y0, y1) all of whose pixels
    // are opaque, to within whole tiles of stored pixels (an atlas frame, a picture opaque
    // but for its rounded edges); false when there is none. Worked out from a map of the
    // opaque tiles made at the first question.
    bool opaqueWithin(int x0, int y0, int x1, int y1, int out[4]) const;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

    // The renderer's sampling views of a stored rectangle (an exact copy of the bits
    // outside of which everything reads as transparent). `transformed` picks the view
    // the renderer sets transforms on, so the plain one never needs resetting. Null for
    // a rectangle with nothing of the texture in it.
    pixman_image_t* view(int x, int y, int w, int h, bool transformed) const;

private:
    Texture();

    pixman_image_t* image_ = nullptr;
    Size size_;
    Vec2 scale_{1, 1};
    bool placeholder_ = false;
    bool opaque_ = false;
    bool readMargin_ = false;
    bool rowsFromBottom_ = false;
    bool wrapping_ = false;
    std::function<void()> settle_;
    uint64_t serial_ = 0;
    uint64_t writes_ = 0;
    std::string name_;

    struct View {
        int x, y, w, h;
        pixman_image_t* plain;
        pixman_image_t* transformed;
        unsigned lastUse;
    };
    mutable std::vector<View> views_;
    // One byte a tile: whether every pixel of it is opaque; and the last answer given.
    mutable std::vector<uint8_t> opaqueTiles_;
    mutable int tilesW_ = -1, tilesH_ = 0;
    mutable int lastAsked_[4] = {0, 0, 0, 0}, lastAnswer_[4] = {0, 0, 0, 0};
    mutable bool lastFound_ = false, asked_ = false;
    mutable unsigned useCounter_ = 0;
};

}  // namespace tw
