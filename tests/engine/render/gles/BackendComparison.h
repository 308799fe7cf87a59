#pragma once
// Drawing the same thing with the software renderer and the GPU renderer (OpenGL ES 2
// on EGL's surfaceless platform) and comparing the two pictures channel by channel.
//
// Tolerance: the GPU filters, tints and blends in floating point and rounds once per
// blend, where pixman works in 8-bit integers with its own rounding at each step. A
// picture of a few layers differs by a step or two per channel; a painted stroke, where
// dozens of translucent brush stamps lie one over another on the canvas and each is
// rounded its own way by each side, drifts further (6 steps at the worst seen in the
// paint studio). So up to kChannelTolerance steps is the same picture. Beyond that, a
// frame may hold a handful of edge pixels (at most one in kOutlierShare): a pixel
// centre within GL's vertex precision (1/256 pixel) of a triangle's edge, which the two
// rasterisers put on different sides of it. A real fault (a quad out of place, a wrong
// texel or pair, a lost mask) shows in whole rows and areas, far past that.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/render/Image.h"
#include "engine/render/PixmanRenderer.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/gles/EglContext.h"
#include "engine/render/gles/GlesRenderer.h"

namespace tw::test {

inline constexpr int kChannelTolerance = 6;
inline constexpr size_t kOutlierShare = 10000;

// Why the GPU renderer cannot run here, or empty when it can.
inline std::string whyNoGles() {
    static const std::string why = [] {
        std::string w;
        auto c = EglContext::create(w);
        return c ? std::string() : w;
    }();
    return why;
}

inline std::unique_ptr<Renderer> makeBackend(bool gles) {
    if (!gles) return std::make_unique<PixmanRenderer>();
    std::string why;
    auto context = EglContext::create(why);
    if (!context) return nullptr;
    return std::make_unique<GlesRenderer>(std::move(context));
}

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // premultiplied a8r8g8b8, rows top-down
};

inline Picture pictureOf(const RenderTarget& t) {
    Picture p;
    p.width = t.width(), p.height = t.height();
    p.pixels.resize(size_t(p.width) * p.height);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) p.pixels[size_t(y) * p.width + x] = t.pixel(x, y);
    return p;
}

// The frame the director's renderer drew last.
inline Picture framePicture() {
    Renderer* r = Director::instance().renderer();
    if (auto* g = dynamic_cast<GlesRenderer*>(r)) return pictureOf(g->frame());
    return pictureOf(static_cast<PixmanRenderer*>(r)->frame());
}

inline bool readPicture(const std::string& path, Picture& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DecodedImage img;
    std::string err;
    if (!decodePng(bytes, img, err)) return false;
    out.width = img.width, out.height = img.height;
    out.pixels = img.pixels;
    return true;
}

inline unsigned channel(uint32_t p, int shift) { return (p >> shift) & 0xff; }

// Equal within the tolerance per channel; otherwise software.png, gles.png and
// difference.png (each channel's difference, times 16) are written into `dir`.
inline ::testing::AssertionResult samePicture(const Picture& software, const Picture& gles, const std::string& dir,
                                              const std::string& name, int tolerance = kChannelTolerance,
                                              bool edgePixelsAllowed = true) {
    if (software.width != gles.width || software.height != gles.height)
        return ::testing::AssertionFailure() << name << ": " << software.width << "x" << software.height
                                             << " against " << gles.width << "x" << gles.height;
    size_t bad = 0;
    int worst = 0, wx = 0, wy = 0;
    std::vector<uint32_t> diff(software.pixels.size());
    for (size_t i = 0; i < software.pixels.size(); ++i) {
        const uint32_t a = software.pixels[i], b = gles.pixels[i];
        int most = 0;
        uint32_t d = 0xff000000u;
        for (int s : {0, 8, 16, 24}) {
            const int delta = std::abs(int(channel(a, s)) - int(channel(b, s)));
            most = std::max(most, delta);
            if (s != 24) d |= uint32_t(std::min(255, delta * 16)) << s;
        }
        // A difference in alpha alone shows white.
        if (std::abs(int(channel(a, 24)) - int(channel(b, 24))) > tolerance) d |= 0x00ffffffu;
        diff[i] = d;
        if (most > tolerance) ++bad;
        if (most > worst) worst = most, wx = int(i % software.width), wy = int(i / software.width);
    }
    const size_t outliers = edgePixelsAllowed ? software.pixels.size() / kOutlierShare : 0;
    if (bad <= outliers) return ::testing::AssertionSuccess();
    std::filesystem::create_directories(dir);
    std::string err;
    const int w = software.width, h = software.height;
    writePng(dir + "/" + name + "-software.png", software.pixels.data(), w, h, w * 4, err);
    writePng(dir + "/" + name + "-gles.png", gles.pixels.data(), w, h, w * 4, err);
    writePng(dir + "/" + name + "-difference.png", diff.data(), w, h, w * 4, err);
    char where[160];
    std::snprintf(where, sizeof where, "worst %d at (%d,%d): software %08x, gles %08x", worst, wx, wy,
                  software.pixels[size_t(wy) * w + wx], gles.pixels[size_t(wy) * w + wx]);
    return ::testing::AssertionFailure() << name << ": " << bad << " pixels differ by more than " << tolerance
                                         << " per channel (" << outliers << " may); " << where << " (pictures in " << dir << ")";
}

inline std::string comparisonDir(const std::string& group) {
    return (std::filesystem::path(TW_BINARY_DIR) / "test-output" / "gles-comparison" / group).string();
}

}  // namespace tw::test
