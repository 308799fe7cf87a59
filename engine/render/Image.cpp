#include "engine/render/Image.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tw {

bool decodePng(std::string_view bytes, DecodedImage& out, std::string& error) {
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) {
        error = bytes.empty() ? "empty file" : "not a PNG file";
        return false;
    }
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) {
        error = img.message;
        png_image_free(&img);
        return false;
    }
    if (img.width == 0 || img.height == 0 || img.width > kMaxPictureSide || img.height > kMaxPictureSide) {
        error = "unsupported size " + std::to_string(img.width) + "x" + std::to_string(img.height);
        if (img.width > kMaxPictureSide || img.height > kMaxPictureSide)
            error += ", a side longer than " + std::to_string(kMaxPictureSide) + " pixels";
        png_image_free(&img);
        return false;
    }
    // BGRA bytes are a8r8g8b8 words on a little-endian machine.
    img.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> pixels(static_cast<size_t>(img.width) * img.height);
    if (!png_image_finish_read(&img, nullptr, pixels.data(), static_cast<png_int_32>(img.width * 4), nullptr)) {
        error = img.message;
        png_image_free(&img);
        return false;
    }
    bool opaque = true;
    for (uint32_t& p : pixels) {
        const uint32_t a = p >> 24;
        if (a == 255) continue;
        opaque = false;
        auto mul = [a](uint32_t c) { uint32_t t = c * a + 128; return (t + (t >> 8)) >> 8; };
        p = (a << 24) | (mul((p >> 16) & 0xff) << 16) | (mul((p >> 8) & 0xff) << 8) | mul(p & 0xff);
    }
    out.width = static_cast<int>(img.width);
    out.height = static_cast<int>(img.height);
    out.pixels = std::move(pixels);
    out.opaque = opaque;
    return true;
}

namespace {
std::vector<uint32_t> unpremultiplied(const uint32_t* pixels, int w, int h, int stride) {
    std::vector<uint32_t> rows(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const uint32_t* src = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                                static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            uint32_t p = src[x];
            const uint32_t a = p >> 24;
            if (a != 0 && a != 255) {
                auto div = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
                p = (a << 24) | (div((p >> 16) & 0xff) << 16) | (div((p >> 8) & 0xff) << 8) | div(p & 0xff);
            } else if (a == 0) {
                p = 0;
            }
            rows[static_cast<size_t>(y) * w + x] = p;
        }
    }
    return rows;
}
}  // namespace

bool encodePng(const uint32_t* pixels, int width, int height, int strideBytes, std::string& bytesOut,
               std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "nothing to write (zero size)";
        return false;
    }
    auto rows = unpremultiplied(pixels, width, height, strideBytes);
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(width);
    img.height = static_cast<png_uint_32>(height);
    img.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, rows.data(), width * 4, nullptr)) {
        error = img.message;
        return false;
    }
    bytesOut.resize(size);
    if (!png_image_write_to_memory(&img, bytesOut.data(), &size, 0, rows.data(), width * 4, nullptr)) {
        error = img.message;
        return false;
    }
    bytesOut.resize(size);
    return true;
}

bool writePng(const std::string& path, const uint32_t* pixels, int width, int height, int strideBytes,
              std::string& error) {
    std::string bytes;
    if (!encodePng(pixels, width, height, strideBytes, bytes, error)) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot open " + path + " for writing";
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool closed = std::fclose(f) == 0;
    if (!ok || !closed) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace tw
