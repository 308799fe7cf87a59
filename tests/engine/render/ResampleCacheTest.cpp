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

}  // namespace
}  // namespace tw::test
