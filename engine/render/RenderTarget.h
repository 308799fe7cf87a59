#pragma once
// An image draws can be sent to: the frame, or a render texture's pixels. Window points
// map to its pixels by a scale and an offset, y flipped (pixel rows run top-down).
#include <pixman.h>

#include <cstdint>

#include "engine/base/Geometry.h"
#include "engine/base/ViewFit.h"
#include "engine/render/PixelBounds.h"

namespace tw {

class RenderTarget {
public:
    // A cleared (transparent) ARGB32 image of w x h pixels; sizes below 1 become 1.
    RenderTarget(int widthPixels, int heightPixels, float scale, Vec2 offset);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    pixman_image_t* image() const { return image_; }
    int width() const { return width_; }
    int height() const { return height_; }
    uint32_t* pixels() const { return reinterpret_cast<uint32_t*>(pixman_image_get_data(image_)); }
    int strideBytes() const { return pixman_image_get_stride(image_); }
    uint32_t pixel(int x, int y) const {
        return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels()) +
                                                 static_cast<size_t>(y) * strideBytes())[x];
    }

    void setMapping(float scale, Vec2 offset) { scale_ = scale; offset_ = offset; }
    float scale() const { return scale_; }
    Vec2 offset() const { return offset_; }
    // Window points (y up) to this image's pixels (y down).
    AffineTransform pointsToPixels() const { return mappingOf(scale_, offset_, height_); }
    static AffineTransform mappingOf(float scale, Vec2 offset, int heightPixels) {
        return {scale, 0, 0, -scale, offset.x, static_cast<float>(heightPixels) - offset.y};
    }
    // The pixels a window of `window` points covers here, each edge rounded to the pixel
    // edge nearest it, within the image.
    PixelBox windowBox(Size window) const { return pointsBox({{0, 0}, window}); }
    // The same for any rectangle of window points; empty (x0 == x1 or y0 == y1) when it
    // misses the image.
    PixelBox pointsBox(const Rect& points) const { return pointsBoxOf(pointsToPixels(), points, width_, height_); }
    // The same for an image of w x h pixels mapped by `pointsToPixels`.
    static PixelBox pointsBoxOf(const AffineTransform& pointsToPixels, const Rect& points, int w, int h);
    // Replaces the pixels with a cleared image of a new size.
    void resize(int widthPixels, int heightPixels);
    // The frame as a view fit has it: sized to its pixels (kept when they are the same),
    // mapped by its scale and offset.
    void follow(const ViewFit& fit);

    // Changes whenever the pixels here are written other than through a renderer (and
    // at every resize), never repeating across targets: a GPU backend that keeps a copy
    // of them knows when to take them up again.
    uint64_t version() const { return version_; }
    void markChanged();
    // Called as any target goes, so a GPU backend can let its copy go too.
    using GoneHook = void (*)(const RenderTarget*);
    static void setGoneHook(GoneHook hook);

    // Counts the moments the pixels of some image other than the frame may have
    // changed (a drawing into it began, it was cleared): a frame that asks for the same
    // drawing as the last one still looks different when this moved meanwhile.
    static uint64_t offscreenWrites() { return offscreenWrites_; }
    static void noteOffscreenWrite() { ++offscreenWrites_; }

private:
    pixman_image_t* image_ = nullptr;
    int width_ = 0, height_ = 0;
    float scale_ = 1;
    Vec2 offset_;
    uint64_t version_ = 0;
    static inline uint64_t offscreenWrites_ = 0;
};

}  // namespace tw
