// Pictures drawn at a scale of their own are kept resampled while that scale holds: the
// kept copy must give exactly the pixels of filtering afresh, and only draws that repeat
// are kept.
#include <cmath>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/render/Texture.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace tw::test {
namespace {

class ResampleCacheTest : public RenderTest {
protected:
    // A squeezed screen: a soft, tinted, half-transparent picture and an opaque backdrop
    // under a layer scaled as the host's banner squeeze scales it, plus one spinning
    // picture that never draws the same way twice.
    Node* squeezedScreen() {
        Layer* layer = Layer::create();
        layer->setAnchorPoint({0.5f, 1.0f});
        layer->setScaleY(0.91f);
        scene()->addChild(layer);
        Texture* backdrop = Texture::createFromImage(makeImage(200, 300, [](int x, int y) {
            return argb(255, x * 255 / 200, y * 255 / 300, (x ^ y) & 0xff);
        }));
        Texture* soft = Texture::createFromImage(makeImage(64, 64, [](int x, int y) {
            const double r = std::hypot(x + 0.5 - 32, y + 0.5 - 32) / 32;
            const unsigned a = r >= 1 ? 0 : unsigned((1 - r) * 255);
            return argb(a, a, a * (x % 5) / 5, a / 2);
        }));
        Sprite* back = Sprite::createWithTexture(backdrop);
        back->setPosition(160, 240);
        back->setScale(1.7f);
        layer->addChild(back);
        Sprite* tinted = Sprite::createWithTexture(soft);
        tinted->setPosition(100.3f, 200.7f);
        tinted->setColor({200, 120, 255});
        tinted->setOpacity(180);
        layer->addChild(tinted);
        spinner_ = Sprite::createWithTexture(soft);
        spinner_->setPosition(220, 300);
        layer->addChild(spinner_);
        return layer;
    }
    std::vector<uint32_t> pixels() {
        pixman_image_t* f = frame();
        std::vector<uint32_t> out;
        for (int y = 0; y < pixman_image_get_height(f); ++y)
            for (int x = 0; x < pixman_image_get_width(f); ++x) out.push_back(pixelOf(f, x, y));
        return out;
    }
    Sprite* spinner_ = nullptr;
};

TEST_F(ResampleCacheTest, AKeptPictureGivesThePixelsOfFilteringAfresh) {
    squeezedScreen();
    ResampleCache& cache = renderer().resampleCache();

    cache.setEnabled(false);
    std::vector<std::vector<uint32_t>> fresh;
    for (int i = 0; i < 4; ++i) {
        spinner_->setRotation(10.0f * i);
        draw();
        fresh.push_back(pixels());
    }
    cache.setEnabled(true);
    for (int i = 0; i < 4; ++i) {
        spinner_->setRotation(10.0f * i);
        draw();
        // The first frame only notes the draws; from the second on they are copies.
        EXPECT_EQ(cache.entries(), i == 0 ? 0u : 2u) << "frame " << i;
        EXPECT_TRUE(pixels() == fresh[i]) << "frame " << i << " differs from filtering afresh";
    }
}

TEST_F(ResampleCacheTest, ASqueezeAnimatingGivesThePixelsOfFilteringAfresh) {
    Node* layer = squeezedScreen();
    ResampleCache& cache = renderer().resampleCache();
    auto squeezeAt = [&](int frame) { layer->setScaleY(0.99f - 0.012f * frame); };
    cache.setEnabled(false);
    std::vector<std::vector<uint32_t>> fresh;
    for (int i = 0; i < 6; ++i) {
        squeezeAt(i);
        draw();
        fresh.push_back(pixels());
    }
    cache.setEnabled(true);
    for (int i = 0; i < 6; ++i) {
        squeezeAt(i);
        draw();
        EXPECT_TRUE(pixels() == fresh[i]) << "frame " << i << " differs from filtering afresh";
    }
    // Only y changed: the pictures whose columns need mixing across kept their mixes.
    EXPECT_GT(cache.entries(), 0u);
}

TEST_F(ResampleCacheTest, WhatIsNotDrawnForAFewFramesIsLetGo) {
    Node* layer = squeezedScreen();
    ResampleCache& cache = renderer().resampleCache();
    draw();
    draw();
    // The spinner stands still here: three pictures kept.
    EXPECT_EQ(cache.entries(), 3u);
    EXPECT_GT(cache.bytes(), 0u);
    // The squeeze animates: every picture lands differently in y each frame, so the
    // resampled pictures go after a few frames; where the columns need mixing across
    // (pictures not on whole texels in x) those mixes stay.
    for (int i = 0; i < 8; ++i) {
        layer->setScaleY(0.92f + 0.01f * i);
        draw();
    }
    const size_t mixes = cache.entries();
    EXPECT_LE(mixes, 3u);
    // Now x changes too: nothing repeats, and everything goes.
    for (int i = 0; i < 8; ++i) {
        layer->setScaleX(0.9f + 0.01f * i);
        draw();
    }
    EXPECT_EQ(cache.entries(), 0u);
    EXPECT_EQ(cache.bytes(), 0u);
}

// A tall phone's screen holds the same pictures as a small one, only larger, and a busy
// screen more of them than a handful: all of them are kept all the same.
TEST_F(ResampleCacheTest, EveryScaledPictureOfALargeBusyFrameIsKept) {
    Director::instance().setFrameSize({1440, 2560});
    // Each backdrop below covers the ones before it: here all of them are to be drawn.
    Director::instance().setCullsCovered(false);
    Texture* backdrop = Texture::createFromImage(makeImage(320, 480, [](int x, int y) {
        return argb(255, x & 0xff, y & 0xff, (x * y) & 0xff);
    }));
    Texture* soft = Texture::createFromImage(makeImage(24, 24, [](int x, int y) { return argb(200, x * 8, y * 8, 90); }));
    // A whole-window backdrop drawn larger than its size, a few times over (a view
    // magnified over the scene), and 300 small pictures, each at a scale of its own.
    for (int i = 0; i < 6; ++i) {
        Sprite* back = Sprite::createWithTexture(backdrop);
        back->setPosition(160, 240);
        back->setScale(1.1f + 0.1f * float(i));
        scene()->addChild(back);
    }
    constexpr int kSmall = 300;
    for (int i = 0; i < kSmall; ++i) {
        Sprite* s = Sprite::createWithTexture(soft);
        s->setPosition(float(10 + (i % 20) * 15), float(10 + (i / 20) * 30));
        s->setScale(1.3f + 0.001f * float(i));
        scene()->addChild(s);
    }
    ResampleCache& cache = renderer().resampleCache();
    // The first frame finds more draws than it has room to note, the second notes them.
    for (int i = 0; i < 3; ++i) draw();
    EXPECT_EQ(cache.entries(), size_t(6 + kSmall));
    // Six frames' worth of backdrop alone is past what a 640 x 960 frame would keep.
    EXPECT_GT(cache.bytes(), size_t(6) * 1440 * 2560 * 4 * 9 / 10);
    EXPECT_LE(cache.bytes(), cache.budget());
}

TEST(ResampleCacheBudget, FollowsTheFrameWithinBounds) {
    const size_t small = ResampleCache::budgetFor(640, 960);
    const size_t tall = ResampleCache::budgetFor(1080, 2400);
    const size_t tablet = ResampleCache::budgetFor(1440, 2560);
    EXPECT_GE(small, size_t(64) << 20);
    // What a frame holds grows with its pixels, and so does the room to keep it.
    EXPECT_GE(double(tall) / double(small), 1080.0 * 2400 / (640 * 960) * 0.8);
    EXPECT_GT(tablet, tall);
    // An absurd surface does not get absurd memory.
    EXPECT_EQ(ResampleCache::budgetFor(100000, 100000), ResampleCache::budgetFor(50000, 50000));
    EXPECT_LE(ResampleCache::budgetFor(100000, 100000), size_t(1) << 30);
    EXPECT_EQ(ResampleCache::budgetFor(0, 0), ResampleCache::budgetFor(-5, 10));
}

}  // namespace
}  // namespace tw::test
