#pragma once
// PNG files to and from premultiplied ARGB32 pixels (pixman's a8r8g8b8, native endian).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

struct DecodedImage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // premultiplied, rows top-down, stride = width
    bool opaque = true;            // every alpha is 255
};

// The longest side a picture may have: what the phones the game runs on take as a
// texture. A larger file is refused before its pixels are unpacked.
inline constexpr unsigned kMaxPictureSide = 8192;

// Palette, grey, 16-bit and tRNS inputs all come out as 8-bit ARGB. False with a reason
// (corrupt, truncated, zero-sized, past kMaxPictureSide, not a PNG) in `error`.
bool decodePng(std::string_view bytes, DecodedImage& out, std::string& error);

// Un-premultiplies and writes an RGBA PNG. False with a reason in `error`.
bool encodePng(const uint32_t* pixels, int width, int height, int strideBytes, std::string& bytesOut,
               std::string& error);
bool writePng(const std::string& path, const uint32_t* pixels, int width, int height, int strideBytes,
              std::string& error);

}  // namespace tw
