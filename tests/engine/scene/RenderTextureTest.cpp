#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "engine/render/RenderTestSupport.h"

namespace tw::test {
namespace {

unsigned mul(unsigned a, unsigned b) {
    unsigned t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}
uint32_t outReverse(uint32_t d, unsigned srcAlpha) {
    const unsigned k = 255 - srcAlpha;
    return argb(mul(chan(d, 24), k), mul(chan(d, 16), k), mul(chan(d, 8), k), mul(chan(d, 0), k));
}
uint32_t over(uint32_t s, uint32_t d) {
    const unsigned k = 255 - chan(s, 24);
    auto c = [&](int sh) { return std::min(255u, chan(s, sh) + mul(chan(d, sh), k)); };
    return argb(c(24), c(16), c(8), c(0));
}

class RenderTextureTest : public RenderTest {};

// The hole a treatment screen cuts: the scene under a layer, the layer copied into a
// render texture cleared to black, a soft disc cut out of it with (ZERO, 1 - src alpha),
// the texture drawn over everything.
TEST_F(RenderTextureTest, MaskCutsAHoleThroughWhichTheLowerLayerShows) {
    const Vec2 design{320.0f / 768, 480.0f / 1024};
    Texture* lowerPic = Texture::createFromImage(makeImage(768, 1024, [](int x, int y) {
        return argb(255, (x * 255) / 767, (y * 255) / 1023, 90);
    }));
    Texture* upperPic = Texture::createFromImage(makeImage(768, 1024, [](int x, int y) {
        return ((x / 64 + y / 64) % 2) ? argb(255, 20, 200, 40) : argb(255, 230, 230, 30);
    }));
    // An opaque disc with a soft edge, 240 picture pixels across.
    Texture* discPic = Texture::createFromImage(makeImage(240, 240, [](int x, int y) {
        const double r = std::hypot(x + 0.5 - 120, y + 0.5 - 120);
        const unsigned a = r < 90 ? 255 : r > 118 ? 0 : unsigned(std::lround(255 * (118 - r) / 28));
        return argb(a, a, a, a);
    }));

    auto fullScreen = [&](Texture* t) {
        Sprite* s = Sprite::createWithTexture(t);
        s->setScaleX(design.x);
        s->setScaleY(design.y);
        s->setPosition(160, 240);
        return s;
    };
    Sprite* lower = fullScreen(lowerPic);
    Sprite* upper = fullScreen(upperPic);
    Sprite* badge = Sprite::createWithTexture(Texture::createFromImage(
        makeImage(48, 48, [](int, int) { return argb(255, 200, 0, 0); })));
    badge->setAnchorPoint({0, 0});
    badge->setScaleX(design.x);
    badge->setScaleY(design.y);
    badge->setPosition(10, 400);
    Sprite* disc = Sprite::createWithTexture(discPic);
    disc->setAnchorPoint({0, 0});
    disc->setScaleX(design.x);
    disc->setScaleY(design.y);
    disc->setPosition(100, 150);  // frame pixels x 200..400, y 435..660
    disc->setBlendFunc({gl::ZERO, gl::ONE_MINUS_SRC_ALPHA});

    RenderTexture* rt = RenderTexture::create(320, 480);
    rt->setPosition(160, 240);
    scene()->addChild(lower);
    scene()->addChild(rt, 1);
    Node* layer = Node::create();  // the copied layer is not on stage itself
    layer->addChild(upper);
    layer->addChild(badge);

    rt->beginWithClear(0, 0, 0, 1);
    rt->visitNode(layer);
    rt->visitNode(disc);
    rt->end();
    draw();

    ASSERT_EQ(rt->target().width(), 640);
    ASSERT_EQ(rt->target().height(), 960);
    pixman_image_t* lowerPx = lowerPic->storedImage();
    pixman_image_t* upperPx = upperPic->storedImage();
    pixman_image_t* discPx = discPic->storedImage();
    ASSERT_EQ(discPic->storedWidth(), 200);
    ASSERT_EQ(discPic->storedHeight(), 225);
    auto expected = [&](int x, int y) {
        uint32_t copy = pixelOf(upperPx, x, y);
        if (x >= 20 && x < 60 && y >= 960 - 800 - 45 && y < 960 - 800) copy = argb(255, 200, 0, 0);
        if (x >= 200 && x < 400 && y >= 435 && y < 660) copy = outReverse(copy, chan(pixelOf(discPx, x - 200, y - 435), 24));
        return over(copy, pixelOf(lowerPx, x, y));
    };
    EXPECT_TRUE(sameImage(frame(), 0, 0, 640, 960, expected));
    // Inside the disc's opaque part the lower layer shows, outside the copy.
    EXPECT_EQ(pixelOf(frame(), 300, 547), pixelOf(lowerPx, 300, 547));
    EXPECT_EQ(pixelOf(frame(), 100, 800), pixelOf(upperPx, 100, 800));
    EXPECT_EQ(pixelOf(frame(), 40, 140), argb(255, 200, 0, 0));
}

// A texture shown inside a squeezed layer holds the layer's nodes in the layer's own
// space: drawn through the layer it lands exactly where the nodes themselves do.
TEST_F(RenderTextureTest, NodesDrawnInTheirLayersSpaceAreSqueezedOnceWithIt) {
    useUnitStorage();
    Node* layer = Node::create();
    layer->setContentSize({320, 480});
    layer->setAnchorPoint({0.5f, 1.0f});
    layer->setPosition(160, 480);
    layer->setScaleY(0.9f);
    scene()->addChild(layer);
    Sprite* s = Sprite::createWithTexture(
        Texture::createFromImage(makeImage(40, 40, [](int, int) { return argb(255, 0, 200, 0); })));
    s->setAnchorPoint({0, 0});
    s->setPosition(100, 100);
    layer->addChild(s);
    RenderTexture* rt = RenderTexture::create(320, 480);
    rt->setPosition(160, 240);
    layer->addChild(rt, 1);
    draw();
    const uint32_t direct = pixelOf(frame(), 210, 960 - 2 * int(480 - 0.9f * (480 - 110)));

    s->setVisible(false);
    rt->beginWithClear(0, 0, 0, 0);
    s->setVisible(true);
    rt->visitNode(s, layer);
    rt->end();
    s->setVisible(false);
    draw();
    EXPECT_EQ(pixelOf(frame(), 210, 960 - 2 * int(480 - 0.9f * (480 - 110))), direct);
    EXPECT_EQ(direct, argb(255, 0, 200, 0));
    // Drawn in world space instead, the copy would be squeezed a second time.
    rt->beginWithClear(0, 0, 0, 0);
    s->setVisible(true);
    rt->visitNode(s);
    rt->end();
    s->setVisible(false);
    draw();
    EXPECT_NE(pixelOf(frame(), 210, 960 - 2 * int(480 - 0.9f * (480 - 110))), direct)
        << "squeezed twice, the copy has moved away";
}

TEST_F(RenderTextureTest, ClearColourMaskAndSpriteBlendPair) {
    useUnitStorage();
    RenderTexture* rt = RenderTexture::create(10, 10);
    EXPECT_TRUE(rt->sprite()->isFlipY());
    rt->clear(1, 0, 0, 0.5f);
    EXPECT_EQ(rt->pixelAt(3, 3), argb(128, 128, 0, 0));

    // Alpha-only writes leave the colour channels as they were.
    Sprite* s = Sprite::createWithTexture(
        Texture::createFromImage(makeImage(20, 20, [](int, int) { return argb(255, 0, 255, 0); })));
    s->setAnchorPoint({0, 0});
    rt->begin();
    rt->setColorMask(false, false, false, true);
    rt->visitNode(s);
    rt->end();
    EXPECT_EQ(rt->pixelAt(3, 3), argb(255, 128, 0, 0));

    // A drawn render texture lands at its position; its sprite's blend pair applies.
    rt->clear(0, 0, 1, 1);
    rt->setPosition(100, 100);
    rt->sprite()->setBlendFunc({gl::ONE, gl::ONE});
    scene()->addChild(rt);
    draw();
    // Points 95..105 are frame pixels 190..210; y flipped: rows 750..770.
    EXPECT_EQ(pixelOf(frame(), 200, 760), argb(255, 0, 0, 255));
    EXPECT_EQ(pixelOf(frame(), 189, 760), argb(255, 0, 0, 0));
    EXPECT_EQ(pixelOf(frame(), 190, 750), argb(255, 0, 0, 255));
    EXPECT_EQ(pixelOf(frame(), 209, 769), argb(255, 0, 0, 255));
    EXPECT_EQ(pixelOf(frame(), 210, 769), argb(255, 0, 0, 0));
}

}  // namespace
}  // namespace tw::test

namespace tw::test {
namespace {

// Where nobody looks between frames, drawing into a render texture is kept and made when
// its pixels are read: the pixels then are those drawing at once gives, also when the
// nodes have changed since, and a drawing that cannot wait is made at once.
class KeptDrawingTest : public RenderTest {
protected:
    void TearDown() override {
        RenderTexture::setKeepsDrawingForLater(false);
        RenderTest::TearDown();
    }
    // A few frames of a cut-out window and a paint canvas: cleared and redrawn, masked,
    // painted over without clearing, the picture moved between frames; plus a second
    // texture drawn from the first (which must be made first).
    std::vector<uint32_t> play(bool keep) {
        RenderTexture::setKeepsDrawingForLater(keep);
        Texture* pic = Texture::createFromImage(makeImage(48, 40, [](int x, int y) {
            const unsigned a = (x + y) % 3 ? 255 : 120;
            return argb(a, x * 5 * a / 255, y * 6 * a / 255, 60 * a / 255);
        }));
        RenderTexture* window = RenderTexture::create(160, 120);
        RenderTexture* copy = RenderTexture::create(160, 120);
        Sprite* s = Sprite::createWithTexture(pic);
        scene()->addChild(s);
        Sprite* shown = Sprite::createWithTexture(window->texture());
        shown->setFlipY(true);
        shown->setPosition(80, 60);
        scene()->addChild(shown);
        for (int frame = 0; frame < 4; ++frame) {
            s->setPosition(30.5f + 7 * frame, 40.25f + 3 * frame);
            s->setRotation(frame * 11.0f);
            window->beginWithClear(0, 0, 0, 1);
            window->visitNode(s);
            window->end();
            window->begin();
            window->setColorMask(true, false, true, true);
            s->setBlendFunc({gl::ZERO, gl::ONE_MINUS_SRC_ALPHA});
            window->visitNode(s);
            s->setBlendFunc({gl::ONE, gl::ONE_MINUS_SRC_ALPHA});
            window->setColorMask(true, true, true, true);
            window->end();
            // Painting that adds up over frames.
            copy->begin();
            s->setScale(0.5f + 0.2f * frame);
            copy->visitNode(s);
            s->setScale(1);
            copy->end();
        }
        // The last frame draws the window into the copy: the window's drawing is made
        // first, and this one is drawn at once.
        copy->begin();
        copy->visitNode(shown);
        copy->end();
        s->setPosition(0, 0);  // changed after the drawing: must not show in it
        std::vector<uint32_t> pixels;
        for (RenderTexture* t : {window, copy})
            for (int y = 0; y < t->target().height(); y += 3)
                for (int x = 0; x < t->target().width(); x += 3) pixels.push_back(t->pixelAt(x, y));
        return pixels;
    }
};

TEST_F(KeptDrawingTest, KeptDrawingGivesThePixelsOfDrawingAtOnce) {
    const std::vector<uint32_t> atOnce = play(false);
    const std::vector<uint32_t> kept = play(true);
    ASSERT_EQ(atOnce.size(), kept.size());
    EXPECT_TRUE(atOnce == kept);
    // And something was drawn at all.
    EXPECT_NE(std::count(atOnce.begin(), atOnce.end(), 0u), static_cast<long>(atOnce.size()));
}

}  // namespace
}  // namespace tw::test
