/*
 * Draws sprites into a frame and compares the result pixel by pixel with a picture computed from a
 * formula. The tests share one path: build a texture or a sprite sheet, place a sprite on the
 * scene, draw, then check a rectangle of the frame. Scene positions count up from the bottom in
 * points of two frame pixels, while the compared rectangles count down from the top in frame
 * pixels, so the expected rows have to be converted. Sheet frames and animations pass through
 * shared caches, which the tests fill before they look names up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/base/FileUtils.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/render/RenderTestSupport.h"

namespace tw::test {
namespace {

class SpriteTest : public RenderTest {};

// A picture whose every pixel differs from its neighbours, so any offset, flip, blur or
// turn shows.
uint32_t distinct(int x, int y) { return argb(255, (x * 37 + y * 11) & 0xff, (x * 5 + y * 73) & 0xff, (x ^ y) * 9 & 0xff); }

TEST_F(SpriteTest, DesignScaleDrawIsAnExactCopyOfTheStoredPixels) {
    // 768 x 1024 drawn at (320/768, 480/1024) on a 640 x 960 frame.
    Texture* t = Texture::createFromImage(makeImage(768, 1024, distinct));
    EXPECT_EQ(t->contentSize(), Size(768, 1024));
    // The comparison reads the stored image across the full 640 x 960, so both sizes must hold
    // before it runs. The content size stays 768 x 1024 although fewer pixels are stored.
    ASSERT_EQ(t->storedWidth(), 640);
    ASSERT_EQ(t->storedHeight(), 960);
    Sprite* s = Sprite::createWithTexture(t);
    EXPECT_EQ(s->contentSize(), Size(768, 1024));
    // 768 x 320/768 gives 320 points, which is 640 frame pixels, and the height works out to 960
    // the same way. One stored pixel then falls on one frame pixel, and no resampling may show.
    s->setScaleX(320.0f / 768);
    s->setScaleY(480.0f / 1024);
    s->setPosition(160, 240);
    scene()->addChild(s);
    draw();
    pixman_image_t* stored = t->storedImage();
    EXPECT_TRUE(sameImage(frame(), 0, 0, 640, 960, [&](int x, int y) { return pixelOf(stored, x, y); }));
}

TEST_F(SpriteTest, FlipsAndTextureChangesKeepTheRectangle) {
    // The expected colours below come straight from the formula, so the texture has to keep the
    // picture's own pixels and not a resized copy like the one in the test above.
    useUnitStorage();
    Texture* a = Texture::createFromImage(makeImage(30, 20, distinct));
    // Uses the same pattern with x and y swapped, so a sprite still drawing the first texture
    // would not match.
    Texture* b = Texture::createFromImage(makeImage(64, 64, [](int x, int y) { return distinct(y, x); }));
    Sprite* s = Sprite::createWithTexture(a);
    s->setAnchorPoint({0, 0});
    s->setScale(0.5f);  // one picture pixel per frame pixel
    s->setPosition(10, 400);  // frame x 20.., top row 960 - 800 - 20 = 140
    scene()->addChild(s);

    struct Case {
        bool flipX, flipY;
    };
    for (Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(::testing::Message() << "flipX " << c.flipX << " flipY " << c.flipY);
        s->setFlipX(c.flipX);
        s->setFlipY(c.flipY);
        draw();
        // A flip mirrors the picture inside the same rectangle: with flipX, frame column 0 shows
        // picture column 29 and column 29 shows column 0.
        EXPECT_TRUE(sameImage(frame(), 20, 140, 30, 20, [&](int x, int y) {
            return distinct(c.flipX ? 29 - x : x, c.flipY ? 19 - y : y);
        }));
    }
    s->setFlipX(false);
    s->setFlipY(false);

    s->setTextureRect({4, 2, 12, 10});
    EXPECT_EQ(s->contentSize(), Size(12, 10));
    // The new texture is 64 x 64, yet the sprite must keep the rectangle chosen on the old one and
    // not widen to the whole picture.
    s->setTexture(b);
    EXPECT_EQ(s->textureRect(), Rect(4, 2, 12, 10));
    EXPECT_EQ(s->contentSize(), Size(12, 10));
    draw();
    // The height is now 10, so the top row is 960 - 800 - 10 = 150. Pixel (0, 0) shows texture
    // pixel (4, 2), which the swapped pattern makes distinct(2, 4).
    EXPECT_TRUE(sameImage(frame(), 20, 150, 12, 10, [&](int x, int y) { return distinct(y + 2, x + 4); }));
}

TEST_F(SpriteTest, RotatedAndTrimmedSheetFramesShowUpright) {
    useUnitStorage();
    const auto dir = std::filesystem::path(outputDir());
    // The packer turned the 6 x 4 frame 90° clockwise into a 4 x 6 area at (3, 2) and
    // stored the 5 x 5 trimmed frame as it is at (10, 1).
    auto framePixel = [](int x, int y) { return argb(255, 40 * x, 50 * y, 200); };
    DecodedImage sheet = makeImage(16, 10, [&](int X, int Y) {
        if (X >= 3 && X < 7 && Y >= 2 && Y < 8) {
            // Sheet pixel (6, 2) gives u = 0, v = 0, so the frame's top left corner sits at the
            // area's top right, and sheet pixel (3, 2) holds the frame's bottom left, (0, 3).
            const int u = Y - 2, v = 3 - (X - 3);  // clockwise: frame (u, v) -> area (3 - v, u)
            return framePixel(u, v);
        }
        if (X >= 10 && X < 15 && Y >= 1 && Y < 6) return argb(255, 255, 255, 0);
        return argb(255, 0, 0, 0);
    });
    std::string bytes, err;
    // The 64 is the length of a row in bytes: 16 pixels of 4 bytes.
    ASSERT_TRUE(encodePng(sheet.pixels.data(), 16, 10, 64, bytes, err)) << err;
    // Both streams are temporaries that close at the end of their statement, so the files are
    // complete before the cache reads them.
    std::ofstream(dir / "sheet.png", std::ios::binary) << bytes;
    // The turned frame is listed with its upright size, {6,4}, although it covers 4 x 6 pixels in
    // the sheet. The offset of the trimmed frame counts y upwards, whereas its sourceColorRect
    // counts from the top.
    std::ofstream(dir / "sheet.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
 <key>frames</key><dict>
  <key>turned.png</key><dict>
   <key>frame</key><string>{{3,2},{6,4}}</string><key>offset</key><string>{0,0}</string>
   <key>rotated</key><true/><key>sourceColorRect</key><string>{{0,0},{6,4}}</string>
   <key>sourceSize</key><string>{6,4}</string></dict>
  <key>trimmed.png</key><dict>
   <key>frame</key><string>{{10,1},{5,5}}</string><key>offset</key><string>{2,-1}</string>
   <key>rotated</key><false/><key>sourceColorRect</key><string>{{4,3},{5,5}}</string>
   <key>sourceSize</key><string>{9,9}</string></dict>
 </dict>
 <key>metadata</key><dict><key>format</key><integer>2</integer>
  <key>textureFileName</key><string>sheet.png</string></dict>
</dict></plist>)";
    // Has to come before the load, since the sheet is asked for by bare file name.
    FileUtils::instance().setAssetRoot(dir.string());
    SpriteFrameCache::instance().addSpriteFramesWithFile("sheet.plist");
    ASSERT_EQ(SpriteFrameCache::instance().count(), 2u);

    Sprite* turned = Sprite::createWithSpriteFrameName("turned.png");
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->pictureName(), "turned.png");
    EXPECT_EQ(turned->contentSize(), Size(6, 4));
    turned->setAnchorPoint({0, 0});
    turned->setScale(0.5f);
    turned->setPosition(50, 50);  // frame x 100.., top row 960 - 100 - 4 = 856
    Sprite* trimmed = Sprite::createWithSpriteFrameName("trimmed.png");
    ASSERT_NE(trimmed, nullptr);
    EXPECT_EQ(trimmed->contentSize(), Size(9, 9));
    trimmed->setAnchorPoint({0, 0});
    trimmed->setScale(0.5f);
    trimmed->setPosition(100, 50);  // frame x 200..209, rows 851..860
    scene()->addChild(turned);
    scene()->addChild(trimmed);
    draw();
    // The expected picture is the upright frame itself, so a missing or wrong turn back shows as
    // misplaced colours.
    EXPECT_TRUE(sameImage(frame(), 100, 856, 6, 4, framePixel));
    // Trimmed to 5 x 5, centred at (+2, -1) from the 9 x 9 centre: columns 4..8, rows 3..7
    // from the top.
    EXPECT_TRUE(sameImage(frame(), 200, 851, 9, 9, [](int x, int y) {
        // Without an offset the margins would be (9 - 5) / 2 = 2 on each side. Moving +2 in x
        // makes the left margin 4, and -1 in y moves the picture down, making the top margin 3.
        return (x >= 4 && x < 9 && y >= 3 && y < 8) ? argb(255, 255, 255, 0) : argb(255, 0, 0, 0);
    }));

    // Frames swap through setDisplayFrame and come back through displayFrame.
    turned->setDisplayFrame(SpriteFrameCache::instance().spriteFrameByName("trimmed.png"));
    EXPECT_EQ(turned->contentSize(), Size(9, 9));
    EXPECT_TRUE(turned->isFrameDisplayed(SpriteFrameCache::instance().spriteFrameByName("trimmed.png")));
    // Compares by sameAs and not by pointer, so displayFrame is free to return another object that
    // describes the same frame.
    EXPECT_TRUE(turned->displayFrame()->sameAs(*SpriteFrameCache::instance().spriteFrameByName("trimmed.png")));
    FileUtils::instance().setSearchPaths({});
}

TEST_F(SpriteTest, AnimationsHoldFramesAndLastFramesTimesDelay) {
    useUnitStorage();
    Texture* t = Texture::createFromImage(makeImage(8, 8, distinct));
    Animation* anim = Animation::create();
    anim->addSpriteFrame(SpriteFrame::create(t, {0, 0, 4, 4}));
    anim->addSpriteFrame(SpriteFrame::create(t, {4, 4, 4, 4}));
    // A null frame must be dropped: two frames at 0.25 s make 0.5 s, while counting the null one
    // would make 0.75 s.
    anim->addSpriteFrame(nullptr);
    anim->setDelayPerUnit(0.25f);
    EXPECT_EQ(anim->frames().size(), 2u);
    EXPECT_FLOAT_EQ(anim->duration(), 0.5f);
    AnimationCache::instance().addAnimation(anim, "blink");
    frames(1);  // the pool lets go; the cache keeps it
    EXPECT_EQ(AnimationCache::instance().animationByName("blink"), anim);
    EXPECT_EQ(anim->frames()[1]->rect(), Rect(4, 4, 4, 4));
}

}  // namespace
}  // namespace tw::test
