#pragma once
// Shows the composited frame on a host's GL surface: the frame as one texture, drawn as
// one quad over the whole surface. The GPU renderer's frame is already a texture; the
// software renderer's goes up each frame.
//
// It works in the context current on its thread. When the host makes a new one (a lost
// surface), the objects of the old one are forgotten, not deleted (they went with it),
// and made anew: nothing piles up however often the surface comes back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/PixelBounds.h"

namespace tw {

class Renderer;

class FramePresenter {
public:
    FramePresenter() = default;
    ~FramePresenter();
    FramePresenter(const FramePresenter&) = delete;
    FramePresenter& operator=(const FramePresenter&) = delete;

    // Draws the renderer's last frame onto `framebuffer` (the host's surface, usually 0),
    // `width` x `height` pixels. False (logged once) when there is nothing to draw with.
    // `changed` says which pixels of a software frame may differ from the one presented
    // last (null: any): only those go up again, while the texture holds the rest.
    bool present(Renderer& renderer, unsigned framebuffer, int width, int height,
                 const std::vector<PixelBox>* changed = nullptr);
    // GL objects held now (tests: nothing leaks across contexts).
    size_t glObjectCount() const;

private:
    bool ready();

    void* context_ = nullptr;
    unsigned program_ = 0, buffer_ = 0, texture_ = 0;
    int textureW_ = 0, textureH_ = 0;
    // A rectangle of the frame packed row after row (GL ES 2 uploads no part of a row).
    std::vector<uint32_t> packed_;
    int uTex_ = -1;
    bool warned_ = false;
};

}  // namespace tw
