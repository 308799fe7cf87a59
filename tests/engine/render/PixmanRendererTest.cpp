/*
 * Draws small pictures and plain quads through the software renderer, then checks single pixels,
 * whole regions, draw counters and a saved PNG against values worked out by hand or by a float
 * model of GL blending. The tests share the fixture's 640 x 960 frame at two pixels a point;
 * points count up from the bottom and frame rows down from the top, so point y falls at row 960 -
 * 2y. glModel() computes an expected pixel with glFactor(), and sameImage() compares it with what
 * was drawn. Drawing goes between beginFrame() and endFrame(), except where draw() runs the whole
 * scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/base/FileUtils.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"
#include "engine/render/RenderTestSupport.h"

namespace tw::test {
namespace {

// A fixture name of its own gives these tests their own suite name, which outputDir() puts in the
// folder name for their files.
class PixmanRendererTest : public RenderTest {};

// The GL model in floats: texture × vertex colour (r·a, g·a, b·a, a)/255, then the pair.
float glFactor(uint32_t f, int k, const float s[4], const float d[4]) {
    // Channels are indexed r, g, b, a, so [3] is alpha whatever k is, while the colour factors
    // follow the channel being computed. A factor outside this list counts as 0.
    switch (f) {
        case gl::ZERO: return 0;
        case gl::ONE: return 1;
        case gl::SRC_ALPHA: return s[3];
        case gl::ONE_MINUS_SRC_ALPHA: return 1 - s[3];
        case gl::DST_ALPHA: return d[3];
        case gl::ONE_MINUS_DST_ALPHA: return 1 - d[3];
        case gl::DST_COLOR: return d[k];
        case gl::ONE_MINUS_DST_COLOR: return 1 - d[k];
        case gl::SRC_COLOR: return s[k];
        case gl::ONE_MINUS_SRC_COLOR: return 1 - s[k];
    }
    return 0;
}

// Expected result for one premultiplied a8r8g8b8 texel over one destination pixel. For example, a
// white tint at opacity 128 on an opaque texel gives source alpha 0.502; over a destination alpha
// of 128 the over pair gives 0.502 + 0.502 * 0.498 = 0.752, which rounds to 192.
uint32_t glModel(uint32_t tex, uint32_t dst, Color3B c, uint8_t op, BlendFunc bf, const bool write[4]) {
    const int shift[4] = {16, 8, 0, 24};
    // The tint is multiplied by the opacity as well, so the source stays premultiplied after
    // modulation.
    const float vc[4] = {c.r * op / 255.0f / 255.0f, c.g * op / 255.0f / 255.0f, c.b * op / 255.0f / 255.0f, op / 255.0f};
    float s[4], d[4];
    for (int k = 0; k < 4; ++k) {
        s[k] = chan(tex, shift[k]) / 255.0f * vc[k];
        d[k] = chan(dst, shift[k]) / 255.0f;
    }
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        // The clamp matters for additive pairs, whose sum can pass 1. A masked channel keeps the
        // destination value unchanged.
        float v = write[k] ? std::clamp(s[k] * glFactor(bf.src, k, s, d) + d[k] * glFactor(bf.dst, k, s, d), 0.0f, 1.0f)
                           : d[k];
        out |= uint32_t(std::lround(v * 255)) << shift[k];
    }
    return out;
}

TEST_F(PixmanRendererTest, TintOpacityAndBlendPairsMatchTheGlModel) {
    useUnitStorage();
    // Every alpha level against a background with its own alpha and colour.
    auto texPixel = [](int x, int y) {
        // Over 16 x 16 pixels this takes each value from 0 to 255 exactly once. Colours are capped
        // at the alpha to keep the texel validly premultiplied.
        const unsigned a = (x * 16 + y) & 0xff;
        return argb(a, std::min(a, unsigned(x * 7 + 3)), std::min(a, unsigned(y * 13)), a / 2);
    };
    auto bgPixel = [](int x, int y) {
        // Background alpha stays within 128..255, so the pairs that read destination alpha see
        // varied values.
        const unsigned a = 128 + ((x * 3 + y * 5) & 127);
        return argb(a, std::min(a, unsigned(200 - y)), std::min(a, unsigned(x * 9)), std::min(a, 60u));
    };
    Texture* tex = Texture::createFromImage(makeImage(16, 16, texPixel));
    Texture* bg = Texture::createFromImage(makeImage(16, 16, bgPixel));

    const BlendFunc over{gl::ONE, gl::ONE_MINUS_SRC_ALPHA};
    struct Case {
        Color3B color;
        uint8_t opacity;
        BlendFunc blend;
        bool write[4];
    };
    // Beyond plain over, the pairs cover adding, erasing by source alpha, multiplying by the
    // destination colour and drawing beneath the destination. The last two rows mask channels:
    // alpha only, then red and blue only.
    const Case cases[] = {
        {{255, 255, 255}, 255, over, {true, true, true, true}},
        {{255, 255, 255}, 128, over, {true, true, true, true}},
        {{255, 128, 0}, 255, over, {true, true, true, true}},
        {{30, 200, 90}, 77, over, {true, true, true, true}},
        {{30, 200, 90}, 200, {gl::ONE, gl::ONE}, {true, true, true, true}},
        {{255, 255, 255}, 180, {gl::ZERO, gl::ONE_MINUS_SRC_ALPHA}, {true, true, true, true}},
        {{90, 255, 10}, 255, {gl::DST_COLOR, gl::ZERO}, {true, true, true, true}},
        {{255, 255, 255}, 99, {gl::ONE_MINUS_DST_ALPHA, gl::ONE}, {true, true, true, true}},
        {{200, 100, 50}, 230, over, {false, false, false, true}},
        {{255, 255, 255}, 255, over, {true, false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "colour " << int(c.color.r) << "," << int(c.color.g) << ","
                                          << int(c.color.b) << " opacity " << int(c.opacity) << " blend "
                                          << c.blend.src << "," << c.blend.dst << " mask " << c.write[0]
                                          << c.write[1] << c.write[2] << c.write[3]);
        scene()->removeAllChildren();
        Sprite* under = Sprite::createWithTexture(bg);
        Sprite* s = Sprite::createWithTexture(tex);
        for (Sprite* sp : {under, s}) {
            sp->setAnchorPoint({0, 0});
            // Half scale at two pixels a point puts one texel on one frame pixel, so the model can
            // be applied texel by texel without filtering.
            sp->setScale(0.5f);
            sp->setPosition(20, 20);  // frame x 40..56, rows 904..920
        }
        s->setColor(c.color);
        s->setOpacity(c.opacity);
        s->setBlendFunc(c.blend);
        scene()->addChild(under);
        scene()->addChild(s, 1);
        // The colour mask applies to the tinted sprite only: draw in two steps.
        renderer().beginFrame();
        renderer().clear({0, 0, 0, 0});  // the background keeps its own alpha
        under->visit(renderer(), AffineTransform{});
        renderer().setColorMask(c.write[0], c.write[1], c.write[2], c.write[3]);
        s->visit(renderer(), AffineTransform{});
        // The mask is restored because the next case draws its background before setting a mask of
        // its own.
        renderer().setColorMask(true, true, true, true);
        renderer().endFrame();
        // The lambda's x and y are relative to the region, hence also texel coordinates. A
        // tolerance of 1 allows for rounding that differs from the float model.
        EXPECT_TRUE(sameImage(frame(), 40, 904, 16, 16, [&](int x, int y) {
            return glModel(texPixel(x, y), bgPixel(x, y), c.color, c.opacity, c.blend, c.write);
        }, 1));
    }
}

// Multiplying the already premultiplied red by its alpha again would give 100 * 128 / 255, about
// 50; the test expects 100.
TEST_F(PixmanRendererTest, StraightAlphaPairOnPremultipliedContentActsAsOver) {
    useUnitStorage();
    Texture* tex = Texture::createFromImage(makeImage(4, 4, [](int, int) { return argb(128, 100, 0, 0); }));
    Sprite* s = Sprite::createWithTexture(tex);
    s->setAnchorPoint({0, 0});
    s->setScale(0.5f);
    s->setBlendFunc({gl::SRC_ALPHA, gl::ONE_MINUS_SRC_ALPHA});
    scene()->addChild(s);
    draw();
    // Over black: the premultiplied colour itself, not darkened a second time.
    EXPECT_EQ(pixelOf(frame(), 1, 958), argb(255, 100, 0, 0));
}

// A pixel is filled when its centre lies inside the quad. With edges at 0.6 and 20.6, pixel 0
// (centre 0.5) stays black and pixel 20 (centre 20.5) is blue; row 949 (centre 949.5) is just
// above the top edge at 949.6. Pixels are read before endFrame(), so each draw must already show
// in the frame.
TEST_F(PixmanRendererTest, SolidQuadsCoverPixelCentresAndTurnWithTheirTransform) {
    Quad q;
    q.size = {10, 5};
    q.color = {0, 0, 255};
    q.transform = AffineTransform::translation(0.3f, 0.2f);  // frame 0.6..20.6 x, 949.6..959.6 y
    renderer().beginFrame();
    renderer().drawQuad(q);
    EXPECT_EQ(pixelOf(frame(), 0, 955), argb(255, 0, 0, 0));
    EXPECT_EQ(pixelOf(frame(), 1, 955), argb(255, 0, 0, 255));
    EXPECT_EQ(pixelOf(frame(), 20, 955), argb(255, 0, 0, 255));
    EXPECT_EQ(pixelOf(frame(), 21, 955), argb(255, 0, 0, 0));
    EXPECT_EQ(pixelOf(frame(), 5, 950), argb(255, 0, 0, 255));
    EXPECT_EQ(pixelOf(frame(), 5, 949), argb(255, 0, 0, 0));

    // A quarter turn about the origin: 10 x 5 points become 5 wide, 10 tall.
    q.transform = AffineTransform{0, -1, 1, 0, 100, 100};
    // The turned quad spans points 100..105 across and 90..100 up, that is columns 200..209 and
    // rows 760..779. Half opacity over opaque black gives blue 128 while alpha stays 255.
    q.opacity = 128;
    renderer().drawQuad(q);
    EXPECT_EQ(pixelOf(frame(), 205, 775), argb(255, 0, 0, 128));  // points (102.5, 92.5)
    EXPECT_EQ(pixelOf(frame(), 211, 775), argb(255, 0, 0, 0));
    EXPECT_EQ(pixelOf(frame(), 205, 759), argb(255, 0, 0, 0));
    renderer().endFrame();
}

// A clear counts as one composite over the whole frame; a quad counts only the pixels left after
// clipping, and one with none left adds no composite.
TEST_F(PixmanRendererTest, DrawStatsCountEachCompositeClippedToItsTarget) {
    useUnitStorage();
    Texture* tex = Texture::createFromImage(makeImage(20, 10, [](int, int) { return argb(255, 9, 9, 9); }));
    renderer().beginFrame();
    renderer().resetDrawStats();
    renderer().clear({0, 0, 0, 1});
    EXPECT_EQ(renderer().drawStats().composites, 1u);
    EXPECT_EQ(renderer().drawStats().pixelsCovered, 640u * 960u);

    struct Case {
        const char* what;
        bool textured;
        float scale;
        float x, y;  // points; the frame is two pixels a point
        uint64_t pixels;
    };
    // In the copy case the picture is 5 points tall from y 477, and the frame ends at 480, so 3
    // points or 6 rows remain of its 10. The filtered case covers 15 x 7.5 points, or 30 x 15
    // pixels.
    const Case cases[] = {
        {"solid, on screen", false, 1, 10, 10, 20 * 20},
        {"solid, half off the left edge", false, 1, -5, 10, 10 * 20},
        {"copy, off the top", true, 0.5f, 10, 477, 20 * 6},
        {"filtered, scaled", true, 0.75f, 100, 100, 30 * 15},
        {"wholly off screen", false, 1, -50, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Quad q;
        q.size = {10, 10};
        q.color = {255, 0, 0};
        if (c.textured) {
            q.texture = tex;
            q.size = {20 * c.scale, 10 * c.scale};
            q.source = {{0, 0}, {20, 10}};
        }
        q.transform = AffineTransform::translation(c.x, c.y);
        // Resetting before each draw keeps the clear and earlier cases out of the counts.
        renderer().resetDrawStats();
        renderer().drawQuad(q);
        EXPECT_EQ(renderer().drawStats().composites, c.pixels ? 1u : 0u);
        EXPECT_EQ(renderer().drawStats().pixelsCovered, c.pixels);
    }
    renderer().endFrame();
}

TEST_F(PixmanRendererTest, ScreenshotIsThePngOfTheFrame) {
    Quad q;
    q.size = {320, 240};
    q.color = {255, 0, 0};
    renderer().beginFrame();
    renderer().drawQuad(q);
    renderer().endFrame();
    const std::string path = outputDir() + "/shot.png";
    ASSERT_TRUE(renderer().saveFrame(path));
    auto bytes = FileUtils::instance().readFile(path);
    ASSERT_TRUE(bytes);
    DecodedImage img;
    std::string err;
    ASSERT_TRUE(decodePng(*bytes, img, err)) << err;
    EXPECT_EQ(img.width, 640);
    EXPECT_EQ(img.height, 960);
    // The quad fills the lower half of the frame, so the first pixel of the last row is red and
    // the top left one black. This also catches a picture saved upside down or with red and blue
    // swapped.
    EXPECT_EQ(img.pixels[959 * 640], argb(255, 255, 0, 0));
    EXPECT_EQ(img.pixels[0], argb(255, 0, 0, 0));
}

}  // namespace
}  // namespace tw::test
