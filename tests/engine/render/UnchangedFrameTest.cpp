// A frame that asks for exactly the drawing of the one before is not composited again,
// and anything that would look different is.
#include "RenderTestSupport.h"
#include "engine/render/Texture.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

namespace tw::test {
namespace {

class UnchangedFrameTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        Director::instance().setSkipsUnchangedFrames(true);
        picture_ = Texture::createFromImage(makeImage(32, 32, [](int x, int y) { return argb(255, x * 8, y * 8, 90); }));
        sprite_ = Sprite::createWithTexture(picture_);
        sprite_->setPosition(100, 100);
        scene()->addChild(sprite_);
    }
    // Draws once; true when a new frame was composited.
    bool composited() {
        const uint64_t before = Director::instance().compositedFrames();
        draw();
        return Director::instance().compositedFrames() != before;
    }
    Texture* picture_ = nullptr;
    Sprite* sprite_ = nullptr;
};

TEST_F(UnchangedFrameTest, OnlyAFrameThatLooksDifferentIsComposited) {
    EXPECT_TRUE(composited()) << "the first frame";
    EXPECT_FALSE(composited()) << "nothing changed";
    const uint32_t shown = pixelOf(frame(), 200, 760);

    struct Change {
        const char* name;
        void (*apply)(Sprite*);
    };
    const Change changes[] = {
        {"moved", [](Sprite* s) { s->setPosition(101, 100); }},
        {"scaled", [](Sprite* s) { s->setScale(1.5f); }},
        {"turned", [](Sprite* s) { s->setRotation(30); }},
        {"tinted", [](Sprite* s) { s->setColor({255, 0, 0}); }},
        {"faded", [](Sprite* s) { s->setOpacity(100); }},
        {"flipped", [](Sprite* s) { s->setFlipX(true); }},
        {"blended", [](Sprite* s) { s->setBlendFunc({gl::ONE, gl::ONE}); }},
        {"hidden", [](Sprite* s) { s->setVisible(false); }},
    };
    for (const Change& c : changes) {
        c.apply(sprite_);
        EXPECT_TRUE(composited()) << c.name;
        EXPECT_FALSE(composited()) << c.name << ", then nothing";
    }
    // The skipped frames left the last picture standing.
    EXPECT_NE(pixelOf(frame(), 200, 760), shown);
}

TEST_F(UnchangedFrameTest, DrawingIntoARenderTextureShowsInTheNextFrame) {
    RenderTexture* canvas = RenderTexture::create(64, 64);
    canvas->setPosition(200, 300);
    scene()->addChild(canvas);
    EXPECT_TRUE(composited());
    EXPECT_FALSE(composited());
    // The same quads ask for the canvas, but its pixels are new.
    canvas->begin();
    canvas->visitNode(sprite_);
    canvas->end();
    EXPECT_TRUE(composited());
    EXPECT_FALSE(composited());
    canvas->clear(1, 0, 0, 1);
    EXPECT_TRUE(composited());
}

}  // namespace
}  // namespace tw::test
