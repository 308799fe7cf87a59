#pragma once
// Pictures the benchmarks make in code: a gradient backdrop, a band that fades towards
// the middle, and a soft-edged disc, all premultiplied.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/render/Image.h"

namespace bench {

inline uint32_t argb(unsigned a, unsigned r, unsigned g, unsigned b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// w x h pixels from `pixel(x, y, w, h)`; opaque when every alpha is.
inline tw::DecodedImage picture(int w, int h, uint32_t (*pixel)(int, int, int, int)) {
    tw::DecodedImage img;
    img.width = w, img.height = h;
    img.pixels.resize(size_t(w) * h);
    img.opaque = true;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = pixel(x, y, w, h);
            img.pixels[size_t(y) * w + x] = p;
            if ((p >> 24) != 255) img.opaque = false;
        }
    return img;
}

inline uint32_t backdrop(int x, int y, int w, int h) { return argb(255, x * 255 / w, y * 255 / h, 120); }
// Opaque at the bottom, fading out towards the middle.
inline uint32_t foreground(int x, int y, int w, int h) {
    const int a = std::clamp((y - h / 3) * 255 / (h / 3), 0, 255);
    return argb(a, a * 3 / 4, a / 2, a * ((x / 32) % 2) / 3);
}
inline uint32_t blob(int x, int y, int w, int h) {
    const double r = std::hypot(x + 0.5 - w / 2.0, y + 0.5 - h / 2.0) / (w / 2.0);
    const unsigned a = r >= 1 ? 0 : r < 0.8 ? 255 : unsigned((1 - r) / 0.2 * 255);
    return argb(a, a, a * (x % 7) / 7, a / 3);
}

}  // namespace bench
