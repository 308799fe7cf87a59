// Leaving a screen lets go of the pictures and sprite frames only it used, once it has
// left the stage for good; what is still shown or held is kept, and what was let go is
// read again, whole, when a later screen wants it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/app/TransitionScene.h"
#include "engine/base/FileUtils.h"
#include "engine/render/RenderTestSupport.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

namespace tw::test {
namespace {

class LeavingSceneTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        dir_ = outputDir();
        for (const char* name : {"home.png", "away.png", "sheet.png"}) {
            DecodedImage img = makeImage(32, 32, [](int x, int y) { return argb(255, x * 8, y * 8, 40); });
            std::string bytes, err;
            ASSERT_TRUE(encodePng(img.pixels.data(), 32, 32, 32 * 4, bytes, err)) << err;
            std::ofstream(std::filesystem::path(dir_) / name, std::ios::binary) << bytes;
        }
        std::ofstream(std::filesystem::path(dir_) / "sheet.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
 <key>frames</key><dict>
  <key>left.png</key><dict><key>frame</key><string>{{0,0},{16,32}}</string><key>offset</key><string>{0,0}</string>
   <key>rotated</key><false/><key>sourceSize</key><string>{16,32}</string></dict>
  <key>right.png</key><dict><key>frame</key><string>{{16,0},{16,32}}</string><key>offset</key><string>{0,0}</string>
   <key>rotated</key><false/><key>sourceSize</key><string>{16,32}</string></dict>
 </dict>
 <key>metadata</key><dict><key>format</key><integer>2</integer>
  <key>textureFileName</key><string>sheet.png</string></dict>
</dict></plist>)";
        FileUtils::instance().setAssetRoot(dir_);
    }
    void TearDown() override {
        FileUtils::instance().setSearchPaths({});
        RenderTest::TearDown();
    }
    // The home screen shows one picture; the other screen a picture and a sheet's frame.
    static Scene* home() {
        Scene* s = Scene::create();
        s->addChild(Sprite::create("home.png"));
        return s;
    }
    static Scene* away(bool readsSheet) {
        Scene* s = Scene::create();
        s->addChild(Sprite::create("away.png"));
        if (readsSheet) SpriteFrameCache::instance().addSpriteFramesWithFile("sheet.plist");
        s->addChild(Sprite::createWithSpriteFrameName("left.png"));
        return s;
    }
    void go(Scene* s) {
        Director::instance().replaceScene(s);
        frames(2);
    }
    std::string dir_;
};

TEST_F(LeavingSceneTest, WhatOnlyTheLeftScreenUsedIsLetGoAndReadAgainWhenWanted) {
    TextureCache& textures = TextureCache::instance();
    SpriteFrameCache& sheet = SpriteFrameCache::instance();
    go(home());
    const size_t count = textures.count(), bytes = textures.bytes();
    ASSERT_NE(textures.textureForKey("home.png"), nullptr);

    go(away(true));
    EXPECT_NE(textures.textureForKey("away.png"), nullptr);
    // The sheet stays whole while its picture shows.
    EXPECT_NE(textures.textureForKey("sheet.png"), nullptr);
    EXPECT_EQ(sheet.count(), 2u);
    // Home has gone: its picture with it.
    EXPECT_EQ(textures.textureForKey("home.png"), nullptr);

    go(home());
    EXPECT_EQ(textures.count(), count);
    EXPECT_EQ(textures.bytes(), bytes);
    EXPECT_EQ(sheet.count(), 0u);

    // A screen that only asks for a frame of a sheet read before gets it from the sheet,
    // whole, on its picture.
    go(away(false));
    SpriteFrame* right = sheet.spriteFrameByName("right.png");
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->rect(), Rect(16, 0, 16, 32));
    EXPECT_EQ(right->texture(), textures.textureForKey("sheet.png"));
    EXPECT_FALSE(right->texture()->isPlaceholder());
    EXPECT_EQ(sheet.spriteFrameByName("nothing.png"), nullptr);

    // A frame removed on purpose does not come back by being asked for.
    sheet.removeSpriteFramesFromFile("sheet.plist");
    EXPECT_EQ(sheet.spriteFrameByName("right.png"), nullptr);
}

TEST_F(LeavingSceneTest, WhatIsStillShownOrHeldIsKept) {
    TextureCache& textures = TextureCache::instance();
    go(away(true));
    // Held by the game beyond the screen that shows it.
    Texture* held = textures.addImage("away.png");
    held->retain();
    Scene* next = home();
    // Mid-transition both screens are on stage: nothing of either goes.
    Director::instance().replaceScene(TransitionScene::create(0.5f, next));
    frames(10);
    EXPECT_NE(textures.textureForKey("sheet.png"), nullptr);
    EXPECT_EQ(SpriteFrameCache::instance().count(), 2u);
    frames(40);
    // The transition over, the screen it took away has gone, and what it alone used.
    EXPECT_EQ(textures.textureForKey("sheet.png"), nullptr);
    EXPECT_EQ(SpriteFrameCache::instance().count(), 0u);
    EXPECT_EQ(textures.textureForKey("away.png"), held);
    EXPECT_NE(textures.textureForKey("home.png"), nullptr);
    held->release();
}

}  // namespace
}  // namespace tw::test
