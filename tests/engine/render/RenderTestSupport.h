#pragma once
// Helpers for pixel tests: a fixture with the software renderer installed, pictures made
// in code, and image comparison that leaves actual and expected PNGs behind on failure.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/app/Director.h"
#include "engine/render/Image.h"
#include "engine/render/PixmanRenderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Animation.h"
#include "engine/scene/SpriteFrameCache.h"
#include "support/EngineFixture.h"

namespace tw::test {

inline uint32_t argb(unsigned a, unsigned r, unsigned g, unsigned b) { return (a << 24) | (r << 16) | (g << 8) | b; }
inline unsigned chan(uint32_t p, int shift) { return (p >> shift) & 0xff; }

// A picture of w x h own pixels; `pixel(x, y)` gives premultiplied a8r8g8b8.
inline DecodedImage makeImage(int w, int h, const std::function<uint32_t(int, int)>& pixel) {
    DecodedImage img;
    img.width = w;
    img.height = h;
    img.pixels.resize(static_cast<size_t>(w) * h);
    img.opaque = true;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t p = pixel(x, y);
            img.pixels[static_cast<size_t>(y) * w + x] = p;
            if ((p >> 24) != 255) img.opaque = false;
        }
    return img;
}

inline uint32_t pixelOf(pixman_image_t* img, int x, int y) {
    auto* row = reinterpret_cast<const uint8_t*>(pixman_image_get_data(img)) +
                static_cast<size_t>(y) * pixman_image_get_stride(img);
    uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
    // x8r8g8b8 pictures read as opaque.
    if (PIXMAN_FORMAT_A(pixman_image_get_format(img)) == 0) p |= 0xff000000u;
    return p;
}

inline std::string outputDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    auto dir = std::filesystem::path(TW_BINARY_DIR) / "test-output" / name;
    std::filesystem::create_directories(dir);
    return dir.string();
}

// Compares a region of `actual` with expected pixels; on any difference beyond
// `tolerance` per channel, writes actual.png and expected.png and reports the first few.
inline ::testing::AssertionResult sameImage(pixman_image_t* actual, int x0, int y0, int w, int h,
                                            const std::function<uint32_t(int, int)>& expected, int tolerance = 0) {
    int bad = 0;
    std::string first;
    for (int y = 0; y < h && bad < 1000000; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t a = pixelOf(actual, x0 + x, y0 + y), e = expected(x, y);
            for (int s : {0, 8, 16, 24}) {
                if (std::abs(int(chan(a, s)) - int(chan(e, s))) > tolerance) {
                    if (bad++ < 5) {
                        char buf[128];
                        std::snprintf(buf, sizeof buf, " (%d,%d): %08x != %08x;", x, y, a, e);
                        first += buf;
                    }
                    break;
                }
            }
        }
    if (bad == 0) return ::testing::AssertionSuccess();
    std::vector<uint32_t> act(static_cast<size_t>(w) * h), exp(act.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            act[size_t(y) * w + x] = pixelOf(actual, x0 + x, y0 + y);
            exp[size_t(y) * w + x] = expected(x, y);
        }
    const std::string dir = outputDir();
    std::string err;
    writePng(dir + "/actual.png", act.data(), w, h, w * 4, err);
    writePng(dir + "/expected.png", exp.data(), w, h, w * 4, err);
    return ::testing::AssertionFailure() << bad << " pixels differ, first:" << first << " (images in " << dir << ")";
}

// The director with the software renderer at 640 x 960 (the fresh world empties the
// caches around each test).
class RenderTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Director::instance().setRenderer(std::make_unique<PixmanRenderer>());
    }
    PixmanRenderer& renderer() { return *static_cast<PixmanRenderer*>(Director::instance().renderer()); }
    pixman_image_t* frame() { return renderer().frameImage(); }
    // Stored pixels equal own pixels: the frame's pixels per design unit become 1.
    void useUnitStorage() { Director::instance().setTextureDesignSize(Director::instance().frameSize()); }
    void draw() { Director::instance().drawScene(); }
};

}  // namespace tw::test
