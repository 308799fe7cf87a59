#pragma once
// Byte arithmetic on premultiplied a8r8g8b8 pixels, shared by every drawing path of the
// software renderer so that a quad, a mesh and a filtered batch round alike.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/render/Renderer.h"

namespace tw::pixel {

// a·b/255 rounded to the nearest, exact for every pair of bytes (pixman's rounding).
inline constexpr uint8_t mul255(unsigned a, unsigned b) {
    const unsigned t = a * b + 128;
    return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

// The same for two channels at once, held at bits 0 and 16.
inline constexpr uint32_t mul255Pair(uint32_t x, uint32_t a) {
    const uint32_t t = (x & 0x00ff00ffu) * a + 0x00800080u;
    return ((t + ((t >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
}

// A vertex colour premultiplied by its opacity, as one a8r8g8b8 word.
inline constexpr uint32_t premultiplied(Color3B c, uint8_t opacity) {
    return (uint32_t(opacity) << 24) | (uint32_t(mul255(c.r, opacity)) << 16) | (uint32_t(mul255(c.g, opacity)) << 8) |
           mul255(c.b, opacity);
}

// Where red, green, blue and alpha sit in a word, in that order.
inline constexpr int kChannelShift[4] = {16, 8, 0, 24};

// GL's SRC_ALPHA_SATURATE, which the shared blend constants leave out.
inline constexpr uint32_t kSrcAlphaSaturate = 0x0308;

// One GL blend factor for one channel, from the source and target channels in 0..1.
inline float blendFactor(uint32_t f, int channel, const float s[4], const float d[4]) {
    switch (f) {
        case gl::ZERO: return 0;
        case gl::ONE: return 1;
        case gl::SRC_COLOR: return s[channel];
        case gl::ONE_MINUS_SRC_COLOR: return 1 - s[channel];
        case gl::SRC_ALPHA: return s[3];
        case gl::ONE_MINUS_SRC_ALPHA: return 1 - s[3];
        case gl::DST_ALPHA: return d[3];
        case gl::ONE_MINUS_DST_ALPHA: return 1 - d[3];
        case gl::DST_COLOR: return d[channel];
        case gl::ONE_MINUS_DST_COLOR: return 1 - d[channel];
        case kSrcAlphaSaturate: return channel == 3 ? 1 : std::min(s[3], 1 - d[3]);
        default: return 0;
    }
}

// Any blend pair on one pixel, worked in floats and rounded back: the exact path for
// pairs that no pixman operator draws.
inline uint32_t blendExact(const BlendFunc& blend, uint32_t src, uint32_t dst) {
    float s[4], d[4];
    for (int k = 0; k < 4; ++k) {
        s[k] = ((src >> kChannelShift[k]) & 0xff) / 255.0f;
        d[k] = ((dst >> kChannelShift[k]) & 0xff) / 255.0f;
    }
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        const float r = s[k] * blendFactor(blend.src, k, s, d) + d[k] * blendFactor(blend.dst, k, s, d);
        out |= static_cast<uint32_t>(std::lround(std::clamp(r, 0.0f, 1.0f) * 255)) << kChannelShift[k];
    }
    return out;
}

}  // namespace tw::pixel
