// The frame plan: where two frames differ (damage), the rectangles composited for it,
// and the pictures left out because a later opaque one covers them.
#include "RenderTestSupport.h"
#include "engine/render/FramePlan.h"
#include "engine/render/Texture.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

namespace tw::test {
namespace {

// Boxes are half-open: x1 and y1 lie just outside, so {0, 0, 10, 10} holds pixel (9, 9) but not
// (10, 10). Returning a count instead of a yes or no lets a test that expects 1 also catch two
// damage boxes that overlap at that pixel.
long long covered(const std::vector<PixelBox>& boxes, int x, int y) {
    long long n = 0;
    for (const PixelBox& b : boxes) n += x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1;
    return n;
}

class FramePlanTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // Under unit storage a texel is a point, and a point is two frame pixels, so the 32-texel
        // picture below covers 64 by 64 pixels of the 640 by 960 frame.
        useUnitStorage();
        Director::instance().setDamageOnly(true);
        picture_ = Texture::createFromImage(makeImage(32, 32, [](int x, int y) { return argb(255, x * 8, y * 8, 90); }));
    }
    Sprite* sprite(float x, float y) {
        Sprite* s = Sprite::createWithTexture(picture_);
        s->setPosition(x, y);
        scene()->addChild(s);
        return s;
    }
    // Draws a frame; the damage of it, empty when nothing was composited.
    std::vector<PixelBox> damage() {
        // The count is taken before drawing. If it has not moved, nothing was composited, and
        // lastDamage() is not consulted, since it need not describe this draw.
        const uint64_t before = Director::instance().compositedFrames();
        draw();
        if (Director::instance().compositedFrames() == before) return {};
        return Director::instance().lastDamage();
    }
    // The frame as it is now, drawn whole by a renderer of its own.
    ::testing::AssertionResult matchesWholeRedraw() {
        // A fresh renderer has no earlier frame to build on, so stale pixels left by a partial
        // redraw show up as differences. It needs the director's view fit, or the same points
        // would land on other pixels. The visit runs every node's draw once more, which matters
        // for nodes that change when drawn.
        PixmanRenderer whole;
        whole.setViewport(Director::instance().viewFit());
        whole.beginFrame();
        whole.setWindowClip(true);
        scene()->visit(whole, AffineTransform::identity());
        whole.setWindowClip(false);
        whole.endFrame();
        return sameImage(frame(), 0, 0, 640, 960, [&](int x, int y) { return whole.frame().pixel(x, y); });
    }
    Texture* picture_ = nullptr;
};

TEST_F(FramePlanTest, AMovedPictureDamagesWhereItWasAndWhereItIs) {
    Sprite* still = sprite(60, 60);
    Sprite* moving = sprite(100, 100);
    sprite(250, 400);
    // The first draw only sets the baseline that later frames are compared with; its boxes are
    // ignored.
    damage();
    ASSERT_TRUE(Director::instance().lastFrameWhole()) << "the first frame";
    EXPECT_TRUE(damage().empty()) << "nothing changed";
    moving->setPosition(200, 150);
    // This call draws the frame, so it has to come before lastFrameWhole() is asked about it.
    const std::vector<PixelBox> d = damage();
    ASSERT_FALSE(Director::instance().lastFrameWhole());
    // Frame pixels, y down: point (x, y) is pixel (2x, 960 - 2y); the picture is 64
    // pixels across, centred.
    EXPECT_EQ(covered(d, 200, 760), 1) << "the old place";
    EXPECT_EQ(covered(d, 400, 660), 1) << "the new place";
    // The still picture at (60, 60) spans pixels 88 to 152 across and 808 to 872 down, only 16
    // pixels clear of the moved one's old place (168 to 232, 728 to 792).
    EXPECT_EQ(covered(d, 120, 840), 0) << "the picture that stayed";
    EXPECT_EQ(covered(d, 500, 160), 0) << "the picture drawn after it";
    EXPECT_TRUE(matchesWholeRedraw());
    (void)still;
}

TEST_F(FramePlanTest, APictureAddedDamagesOnlyItself) {
    for (int i = 0; i < 6; ++i) {
        Sprite* s = Sprite::createWithTexture(picture_);
        s->setPosition(30 + 45 * i, 240);
        // Three pictures go below order 0 and three above, which leaves a gap in the middle of the
        // draw order for the one added later.
        scene()->addChild(s, i < 3 ? -1 : 1);
    }
    damage();
    // Drawn in the middle of the list, ahead of three others: they still match up.
    Sprite* added = Sprite::createWithTexture(picture_);
    added->setPosition(160, 400);
    scene()->addChild(added, 0);
    const std::vector<PixelBox> d = damage();
    ASSERT_EQ(d.size(), 1u);
    // Its own 64 pixels and a pixel to spare each side.
    EXPECT_LE(d[0].x1 - d[0].x0, 66);
    EXPECT_LE(d[0].y1 - d[0].y0, 66);
    EXPECT_TRUE(matchesWholeRedraw());
    added->removeFromParent();
    EXPECT_EQ(damage().size(), 1u) << "and removed, the same";
    EXPECT_TRUE(matchesWholeRedraw());
}

TEST_F(FramePlanTest, ARenderTextureDrawnIntoDamagesOnlyItsOwnBox) {
    RenderTexture* canvas = RenderTexture::create(64, 64);
    canvas->setPosition(200, 300);
    scene()->addChild(canvas);
    Sprite* other = sprite(60, 60);
    damage();
    EXPECT_TRUE(damage().empty());
    // The canvas neither moves nor changes size here, so the damage expected below can come only
    // from its new contents.
    canvas->begin();
    canvas->visitNode(other);
    canvas->end();
    const std::vector<PixelBox> d = damage();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(covered(d, 400, 360), 1);
    EXPECT_EQ(covered(d, 120, 840), 0);
    EXPECT_TRUE(matchesWholeRedraw());
}

TEST_F(FramePlanTest, ASceneThatDrawsOtherwiseEachWalkIsStillRight) {
    // Moves a little every time it is drawn: the plan never holds for the real walk.
    struct Restless : Sprite {
        // The step is taken before drawing, so after any walk position() is exactly where the
        // picture was last drawn.
        void draw(Renderer& r, const AffineTransform& toWorld) override {
            setPosition(position().x + 1, position().y);
            Sprite::draw(r, toWorld);
        }
    };
    struct Made : Restless {
        // Sprite::createWithTexture would return a plain Sprite without the overridden draw, so
        // this type sets itself up from the texture.
        explicit Made(Texture* t) { initWithTexture(t, Rect({0, 0}, t->contentSize()), false); }
    };
    Restless* r = new Made(picture_);
    r->autorelease();
    r->setPosition(100, 100);
    scene()->addChild(r);
    // Ten points from the moving picture, this one overlaps it, so the order of drawing shows in
    // the pixels too.
    sprite(110, 100);
    for (int i = 0; i < 3; ++i) {
        damage();
        EXPECT_TRUE(Director::instance().lastFrameWhole()) << "drawn again in full";
        // The frame shows where it was drawn last; one step back, the redraw lands there.
        r->setPosition(r->position().x - 1, r->position().y);
        EXPECT_TRUE(matchesWholeRedraw()) << i;
    }
}

TEST(MergedDamage, RectanglesNeverOverlapAndStayFew) {
    struct Case {
        const char* name;
        std::vector<PixelBox> in;
        // maxCount is the limit handed to mergeBoxes; expectCount is the exact number of boxes
        // that must remain. In the chain case the first two join into {0, 0, 110, 110}, which now
        // overlaps the third at rows 100 to 110, though neither did alone.
        size_t maxCount, expectCount;
    };
    const Case cases[] = {
        {"overlapping become one", {{0, 0, 100, 100}, {50, 50, 150, 150}}, 8, 1},
        {"far apart stay apart", {{0, 0, 20, 20}, {600, 900, 620, 920}}, 8, 2},
        {"close together are joined", {{0, 0, 100, 100}, {102, 0, 200, 100}}, 8, 1},
        {"past the bound, joined", {{0, 0, 10, 10}, {300, 0, 310, 10}, {600, 0, 610, 10}, {0, 900, 10, 910}}, 2, 2},
        {"a chain joined makes new overlaps, joined too", {{0, 0, 60, 60}, {50, 50, 110, 110}, {0, 100, 30, 130}}, 8, 1},
        {"empty boxes go", {{5, 5, 5, 50}, {0, 0, 10, 10}}, 8, 1},
    };
    for (const Case& c : cases) {
        // mergeBoxes works in place, so the input is kept aside for the containment check below.
        std::vector<PixelBox> out = c.in;
        frameplan::mergeBoxes(out, c.maxCount);
        EXPECT_EQ(out.size(), c.expectCount) << c.name;
        for (size_t i = 0; i < out.size(); ++i)
            for (size_t j = i + 1; j < out.size(); ++j) EXPECT_FALSE(frameplan::meets(out[i], out[j])) << c.name;
        // Every pixel of the input is still in some rectangle.
        for (const PixelBox& b : c.in)
            if (!frameplan::isEmpty(b)) {
                bool inside = false;
                // One output box must hold the whole input box; being covered by several together
                // would not pass.
                for (const PixelBox& o : out) inside |= frameplan::contains(o, b);
                EXPECT_TRUE(inside) << c.name;
            }
    }
}

class CoveredPictures : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        useUnitStorage();
    }
    // At two pixels a point, the 640 by 960 picture more than fills the frame from its bottom-left
    // corner, so no edge of it leaves the picture below showing.
    Sprite* backdrop(bool opaque, uint8_t opacity = 255) {
        Sprite* s = Sprite::createWithTexture(Texture::createFromImage(
            makeImage(640, 960, [&](int x, int y) { return opaque ? argb(255, x % 256, y % 256, 80) : argb(200, 100, 100, 60); })));
        s->setAnchorPoint({0, 0});
        s->setOpacity(opacity);
        return s;
    }
};

TEST_F(CoveredPictures, UnderAnOpaqueScreenAPictureIsNotCompositedUnderATranslucentOneItIs) {
    Sprite* under = Sprite::createWithTexture(
        Texture::createFromImage(makeImage(40, 40, [](int, int) { return argb(255, 200, 0, 0); })));
    under->setPosition(160, 240);
    scene()->addChild(under);
    struct Case {
        const char* name;
        bool opaque;
        uint8_t opacity;
        size_t culled;
    };
    // Opacity 254 is the closest value to full, and even that must keep the picture below
    // composited.
    const Case cases[] = {{"opaque", true, 255, 1}, {"translucent picture", false, 255, 0}, {"faded", true, 254, 0}};
    for (const Case& c : cases) {
        Sprite* over = backdrop(c.opaque, c.opacity);
        scene()->addChild(over);
        draw();
        EXPECT_EQ(Director::instance().culledDraws(), c.culled) << c.name;
        // The same pixels either way.
        PixmanRenderer whole;
        whole.setViewport(Director::instance().viewFit());
        whole.beginFrame();
        whole.setWindowClip(true);
        scene()->visit(whole, AffineTransform::identity());
        whole.setWindowClip(false);
        whole.endFrame();
        EXPECT_TRUE(sameImage(frame(), 0, 0, 640, 960, [&](int x, int y) { return whole.frame().pixel(x, y); })) << c.name;
        // The cover is taken away again so that the next case is judged with its own cover alone.
        over->removeFromParent();
    }
}

TEST_F(CoveredPictures, UnderTheOpaqueMiddleOfARoundedPictureOnlyWhatShowsIsComposited) {
    Sprite* under = backdrop(true);
    scene()->addChild(under);
    // Opaque but for a transparent rim 6 pixels wide: its middle covers the backdrop.
    Sprite* card = Sprite::createWithTexture(Texture::createFromImage(makeImage(300, 400, [](int x, int y) {
        const bool rim = x < 6 || y < 6 || x >= 294 || y >= 394;
        return rim ? argb(0, 0, 0, 0) : argb(255, 40, 160, 90);
    })));
    card->setPosition(160, 240);
    scene()->addChild(card);
    draw();
    // Centred, the card spans pixels 20 to 620 by 80 to 880, and its opaque middle 32 to 608 by 92
    // to 868. The backdrop still shows outside that, so it may be cut but not culled.
    EXPECT_EQ(Director::instance().culledDraws(), 0u);
    EXPECT_EQ(Director::instance().cutDraws(), 1u) << "the backdrop, drawn around the card";
    PixmanRenderer whole;
    whole.setViewport(Director::instance().viewFit());
    whole.beginFrame();
    whole.setWindowClip(true);
    scene()->visit(whole, AffineTransform::identity());
    whole.setWindowClip(false);
    whole.endFrame();
    EXPECT_TRUE(sameImage(frame(), 0, 0, 640, 960, [&](int x, int y) { return whole.frame().pixel(x, y); }));
}

}  // namespace
}  // namespace tw::test
