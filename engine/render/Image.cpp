/*
 * Turns PNG bytes into premultiplied a8r8g8b8 words and back, with libpng doing the format work.
 * Decoding checks the signature, reads the header, then unpacks and premultiplies; encoding
 * reverses this from a packed, unpremultiplied copy, so the caller's pixels are untouched. Writing
 * to a path encodes in memory first and opens the file only if that succeeds. Failures return
 * false with a reason, and the output arguments are filled only on success.
 */
#include "engine/render/Image.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/render/PixelMath.h"

namespace tw {

bool decodePng(std::string_view bytes, DecodedImage& out, std::string& error) {
    // The length is tested first because the signature compare reads eight bytes.
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) {
        error = bytes.empty() ? "empty file" : "not a PNG file";
        return false;
    }
    png_image img;
    // libpng's simplified reader needs a zeroed struct with the version set before the first call.
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) {
        error = img.message;
        png_image_free(&img);
        return false;
    }
    if (img.width == 0 || img.height == 0 || img.width > 16384 || img.height > 16384) {
        error = "unsupported size " + std::to_string(img.width) + "x" + std::to_string(img.height);
        png_image_free(&img);
        return false;
    }
    // BGRA bytes are a8r8g8b8 words on a little-endian machine.
    img.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> pixels(static_cast<size_t>(img.width) * img.height);
    // For this 8-bit format the row stride is in bytes, hence width * 4. A successful finish
    // releases the reader itself, so only the failure paths call png_image_free.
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
        // With alpha 128 a channel of 200 becomes 100. Alpha 0 turns the whole word into 0, so the
        // colour under fully transparent pixels is lost.
        auto mul = [a](uint32_t c) { return uint32_t(pixel::mul255(c, a)); };
        p = (a << 24) | (mul((p >> 16) & 0xff) << 16) | (mul((p >> 8) & 0xff) << 8) | mul(p & 0xff);
    }
    out.width = static_cast<int>(img.width);
    out.height = static_cast<int>(img.height);
    out.pixels = std::move(pixels);
    out.opaque = opaque;
    return true;
}

namespace {
// The stride is in bytes and may exceed w * 4; the result is packed, w words to a row.
std::vector<uint32_t> unpremultiplied(const uint32_t* pixels, int w, int h, int stride) {
    std::vector<uint32_t> rows(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const uint32_t* src = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                                static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            uint32_t p = src[x];
            const uint32_t a = p >> 24;
            if (a != 0 && a != 255) {
                // Rounded division: 100 under alpha 128 gives (25500 + 64) / 128 = 199, so a
                // decoded 200 need not return exactly. The cap keeps a channel larger than its
                // alpha from spilling into its neighbour.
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

namespace {
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
// Passed instead of null, which would make libpng fall back to flushing the string pointer as a
// stdio file.
void flushNothing(png_structp) {}
// libpng reports errors by long jump; the message is kept for the caller.
void keepError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message ? message : "PNG encoder error";
    // libpng requires that an error handler never return.
    png_longjmp(png, 1);
}
void ignoreWarning(png_structp, png_const_charp) {}
}  // namespace

bool encodePng(const uint32_t* pixels, int width, int height, int strideBytes, std::string& bytesOut,
               std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "nothing to write (zero size)";
        return false;
    }
    auto rows = unpremultiplied(pixels, width, height, strideBytes);
    std::string message;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, keepError, ignoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory for the PNG encoder";
        return false;
    }
    std::string bytes;
    std::vector<png_bytep> rowPointers(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rowPointers[static_cast<size_t>(y)] = reinterpret_cast<png_bytep>(rows.data() + static_cast<size_t>(y) * width);
    // An error in the libpng calls below lands here. The string and vectors are built before this
    // point, so the jump skips no destructor and they are freed on return.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = message;
        return false;
    }
    png_set_write_fn(png, &bytes, appendBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Screenshots and test pictures: quick to write matters more than the last byte saved.
    png_set_compression_level(png, 1);
    png_set_filter(png, 0, PNG_FILTER_SUB);
    png_write_info(png, info);
    // Rows hold a8r8g8b8 words; in memory (little endian) that is B, G, R, A.
    png_set_bgr(png);
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    bytesOut = std::move(bytes);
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
    // Closing flushes buffered bytes, so a full disk may show only here; the file is closed even
    // after a short write.
    const bool closed = std::fclose(f) == 0;
    if (!ok || !closed) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace tw
