/*
 * Checks the kit's pictures, layers, frame animation and picture cache calls by setting values
 * through the kit and reading them back, often through the engine's own getters. Reading both
 * sides matters because some kit calls invert a flag or cut a number to eight bits on the way.
 * Nodes made without a parent last only until the frame ends, so tests that step frames put what
 * they need in the scene. The cache test relies on that to get a picture nobody uses.
 */
#include <gtest/gtest.h>

#include "KitFixture.h"
#include "kit/ZorArray.h"
#include "kit/actions/ZorFrameAnimation.h"
#include "kit/ZorImage.h"
#include "kit/ZorLayer.h"
#include "kit/ZorMemoryManagement.h"
#include "kit/actions/ZorMoveBy.h"
#include "kit/ZorString.h"
#include "engine/render/Texture.h"

namespace {

using kit::test::KitTest;

TEST_F(KitTest, AlphaIsTruncatedModulo256) {
    struct Case {
        float a;
        int opacity;
    };
    // The fraction is dropped first and the low eight bits are kept: 511.5 becomes 511, then 511 -
    // 256 = 255. A negative alpha gives 0.
    const Case cases[] = {{255, 255}, {0, 0}, {256, 0}, {300, 44}, {-1, 0}, {70.9f, 70}, {511.5f, 255}};
    ZorImage* image = ZorImage::imageAdd(scene(), "LOCK.png", 10, 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a);
        image->applyAlpha(c.a);
        EXPECT_EQ(image->opacity(), c.opacity);
        EXPECT_FLOAT_EQ(image->fetchAlpha(), static_cast<float>(c.opacity));
    }
    // Colour channels wrap below zero as well, unlike alpha: 300 gives 44 and -1 gives 255.
    image->applyColor(256 + 10, 300, -1);
    EXPECT_EQ(image->color(), (tw::Color3B{10, 44, 255}));
}

TEST_F(KitTest, HiddenAndIgnoreAnchorFlagsAreInvertedWhereTheKitSaysSo) {
    ZorImage* image = ZorImage::imageAdd(scene(), "LOCK.png");
    ZorLayer* layer = ZorLayer::layerAdd(scene());
    image->applyHidden(true);
    layer->applyHidden(true);
    EXPECT_FALSE(image->isVisible());
    // An image's fetchHidden answers whether it is hidden, while a layer's checkHidden answers
    // whether it is visible, so the same applyHidden(true) reads back as true here and false
    // below.
    EXPECT_TRUE(image->fetchHidden());
    EXPECT_FALSE(layer->isVisible());
    EXPECT_FALSE(layer->checkHidden());
    image->applyHidden(false);
    EXPECT_FALSE(image->fetchHidden());

    // Only the setter inverts: the engine flag becomes the opposite of the argument, and the
    // getter returns that flag as it stands.
    image->applyIgnoreAnchorePoint(true);
    EXPECT_FALSE(image->isIgnoreAnchorPointForPosition());
    EXPECT_FALSE(image->fetchIgnoreAnchorePoint());
    image->applyIgnoreAnchorePoint(false);
    EXPECT_TRUE(image->fetchIgnoreAnchorePoint());
}

TEST_F(KitTest, ImageFactoriesPlaceAndAdd) {
    ZorImage* placed = ZorImage::imageAdd(scene(), "LOCK.png", 10, 20);
    ZorImage* atOrigin = ZorImage::imageAdd(scene(), "LOCK.png");
    ZorImage* loose = ZorImage::imageAdd("LOCK.png");
    EXPECT_EQ(placed->parent(), scene());
    EXPECT_EQ(placed->zOrder(), 0);
    EXPECT_EQ(placed->tag(), tw::kInvalidTag);
    EXPECT_EQ(placed->fetchPosition(), (tw::Point{10, 20}));
    EXPECT_FLOAT_EQ(placed->fetchWidth(), 70);
    EXPECT_FLOAT_EQ(placed->fetchHeight(), 80);
    // Its centre sits on the parent's origin.
    EXPECT_EQ(atOrigin->boundingBox(), (tw::Rect{-35, -40, 70, 80}));
    EXPECT_EQ(loose->parent(), nullptr);

    placed->applyScaleX(2);
    placed->applyScaleY(3);
    placed->applyRotation(45);
    placed->applyTag(7);
    placed->applyPositionX(1);
    placed->applyPositionY(2);
    placed->applyAnchorPoint(0, 1);
    placed->applyFlipX(true);
    EXPECT_EQ(placed->fetchScaleX(), 2);
    EXPECT_EQ(placed->fetchScaleY(), 3);
    EXPECT_EQ(placed->fetchRotation(), 45);
    EXPECT_EQ(placed->fetchTag(), 7);
    EXPECT_EQ(placed->fetchPositionX(), 1);
    EXPECT_EQ(placed->fetchPositionY(), 2);
    EXPECT_EQ(placed->anchorPoint(), (tw::Vec2{0, 1}));
    EXPECT_TRUE(placed->isFlipX());

    // The loose image was made in this same frame, so it is still alive to be added; its new
    // parent keeps it from here on.
    placed->addObject(loose);
    placed->applyReorder(loose, 5);
    EXPECT_EQ(loose->parent(), placed);
    EXPECT_EQ(loose->zOrder(), 5);
    tw::Action* move = ZorMoveBy::applyMove(1, 10, 0);
    // The action is handed back so that a caller can keep hold of it; fetchRunAction counts the
    // actions running on the node.
    EXPECT_EQ(placed->applyAction(move), move);
    EXPECT_EQ(placed->fetchRunAction(), 1);
}

TEST_F(KitTest, ImageChangeKeepsTheOldRectangle) {
    ZorImage* image = ZorImage::imageAdd(scene(), "LOCK.png", 50, 60);
    image->applyScale(2);
    // Only the texture is swapped. The new picture is 150 x 150, but the sprite goes on showing a
    // 70 x 80 part of it from the corner 0, 0, with position and scale untouched.
    image->imageChange("Category1_Clip_Art_1.png");
    EXPECT_EQ(image->texture(), tw::TextureCache::instance().textureForKey("Category1_Clip_Art_1.png"));
    EXPECT_EQ(image->textureRect(), (tw::Rect{0, 0, 70, 80}));
    EXPECT_EQ(image->contentSize(), (tw::Size{70, 80}));
    EXPECT_EQ(image->fetchPosition(), (tw::Point{50, 60}));
    EXPECT_EQ(image->fetchScale(), 2);
}

TEST_F(KitTest, SpriteFramesByNameAssertWhenMissing) {
    // Frames are found by name in the cache, which starts empty in each test, so the sheet has to
    // be loaded before the lookup.
    tw::SpriteFrameCache::instance().addSpriteFramesWithFile("char1_blk.plist");
    ZorImage* frame = ZorImage::imageAddWithSpriteFrameName("char1_blk_1.png");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->parent(), nullptr);
    EXPECT_EQ(frame->pictureName(), "char1_blk_1.png");

    tw::LogCapture log;
    // A failed lookup writes an assertion message to the log and returns null; it does not stop
    // the program, so callers have to check the result.
    EXPECT_EQ(ZorImage::imageAddWithSpriteFrameName("no_such_frame.png"), nullptr);
    EXPECT_TRUE(log.contains(std::string(tw::kAssertPrefix) + "Invalid spriteFrameName: no_such_frame.png"));
    EXPECT_TRUE(log.contains("Classes/ZorImage"));
    EXPECT_EQ(ZorImage::imageAddWithSpriteFrame(nullptr), nullptr);
    // A name longer than the message buffer is cut, not overrun.
    EXPECT_EQ(ZorImage::imageAddWithSpriteFrameName(std::string(400, 'q')), nullptr);
}

TEST_F(KitTest, LayersArePlainOrColouredAndWindowSized) {
    ZorLayer* plain = ZorLayer::layerAdd(scene());
    // Four numbers after the parent select the coloured layer: red, green, blue and opacity, each
    // cut to eight bits, so 256 + 128 gives 128 and 300 gives 44. Two more numbers set a size in
    // place of the window's.
    ZorColorLayer* tinted = ZorLayer::layerAdd(scene(), 255, 256 + 128, 0, 300);
    ZorColorLayer* sized = ZorLayer::layerAdd(scene(), 0, 0, 0, 128, 100, 50);
    EXPECT_STREQ(plain->typeName(), "layer");
    EXPECT_EQ(plain->contentSize(), (tw::Size{320, 480}));
    EXPECT_EQ(plain->fetchPosition(), (tw::Point{0, 0}));
    EXPECT_EQ(tinted->color(), (tw::Color3B{255, 128, 0}));
    EXPECT_EQ(tinted->opacity(), 44);
    EXPECT_EQ(tinted->parent(), scene());
    EXPECT_EQ(sized->contentSize(), (tw::Size{100, 50}));
    EXPECT_TRUE(plain->checkHidden());
    EXPECT_FALSE(plain->checkTouchEnabled());
    plain->setTouchEnabled(true);
    EXPECT_TRUE(plain->checkTouchEnabled());
    plain->applyContentSize(10, 20);
    EXPECT_EQ(plain->contentSize(), (tw::Size{10, 20}));
    plain->applyPosition(100, 50);
    // A layer's position is its corner, not its centre, so the size does not enter: 120 - 100 = 20
    // and 70 - 50 = 20.
    EXPECT_EQ(plain->ZorconvertToNodeSpace({120, 70}), (tw::Point{20, 20}));
}

TEST_F(KitTest, FrameAnimationShowsEachPictureAndKeepsTheLast) {
    const char* names[] = {"Category1_Clip_Art_1.png", "Category1_Clip_Art_2.png", "Category1_Clip_Art_3.png",
                           "Category1_Clip_Art_4.png", "Category1_Clip_Art_5.png"};
    // The test owns this list through new and gives it up with the release at the end, so it
    // outlives the frames stepped in between.
    auto* list = new ZorArray();
    for (const char* n : names) list->setObject(ZorString::stringWithFormat("%s", n));
    ZorImage* image = ZorImage::imageAdd(scene(), "LOCK.png");
    tw::Animate* animate = ZorFrameAnimation::applyFrame(0.1f, list);
    // Five pictures at 0.1 s each.
    EXPECT_FLOAT_EQ(animate->duration(), 0.5f);
    image->applyAction(animate);
    frames(15);  // 0.25 s: the third picture
    EXPECT_EQ(image->texture(), tw::TextureCache::instance().textureForKey(names[2]));
    // 45 frames in all make 0.75 s, past the 0.5 s length, so the action has ended and removed
    // itself while the last picture stays.
    frames(30);
    EXPECT_EQ(image->fetchRunAction(), 0);
    EXPECT_EQ(image->texture(), tw::TextureCache::instance().textureForKey(names[4]));
    list->release();
}

TEST_F(KitTest, ImageCacheCanBeEmptied) {
    ZorImage::imageAdd(scene(), "LOCK.png");
    ZorImage::imageAdd("Category1_Clip_Art_1.png");
    frames(1);  // the loose sprite is gone; its picture is used by no node
    ZorMemoryManagement::releaseUnusedImageCatch();
    EXPECT_NE(tw::TextureCache::instance().textureForKey("LOCK.png"), nullptr);
    EXPECT_EQ(tw::TextureCache::instance().textureForKey("Category1_Clip_Art_1.png"), nullptr);
    // Release by name also drops a picture that is still in use: the first image is in the scene
    // and the cache still ends up empty.
    ZorMemoryManagement::releaseImageCatchForName("LOCK.png");
    EXPECT_EQ(tw::TextureCache::instance().count(), 0u);
    // Loads the picture again so that the memory report has an entry to list.
    ZorImage::imageAdd("LOCK.png");
    tw::LogCapture log;
    ZorMemoryManagement::fetchImageCatchMemory();
    EXPECT_TRUE(log.contains("LOCK.png"));
    ZorMemoryManagement::releaseAllImageCatch();
    EXPECT_EQ(tw::TextureCache::instance().count(), 0u);
}

}  // namespace
