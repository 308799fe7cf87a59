/*
 * Checks two separate parts of the engine against real input: the texture cache, fed PNG files
 * that the test writes itself, and the property list reader, fed a document held in a string. The
 * cache test is one sequence over a singleton, where later steps rely on the entries and reference
 * counts left by earlier ones, so its steps cannot be reordered freely. Both tests also check what
 * is logged through a LogCapture, so the number and order of log lines count as behaviour.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/PropertyList.h"
#include "engine/render/Texture.h"
#include "engine/render/RenderTestSupport.h"

namespace tw::test {
namespace {

class TextureCacheTest : public RenderTest {};

TEST_F(TextureCacheTest, OneTexturePerNameRemovalsAndMemoryReport) {
    const std::string dir = outputDir();
    FileUtils::instance().setAssetRoot(dir);
    DecodedImage img = makeImage(96, 128, [](int x, int y) { return argb(255, x, y, 7); });
    for (const char* name : {"a.png", "b.png"}) {
        std::string bytes, err;
        ASSERT_TRUE(encodePng(img.pixels.data(), 96, 128, 96 * 4, bytes, err)) << err;
        std::ofstream(std::filesystem::path(dir) / name, std::ios::binary) << bytes;
    }
    TextureCache& cache = TextureCache::instance();
    Texture* a = cache.addImage("a.png");
    EXPECT_EQ(cache.addImage("a.png"), a);
    EXPECT_EQ(a->contentSize(), Size(96, 128));
    EXPECT_FALSE(a->isPlaceholder());
    Texture* b = cache.addImage("b.png");
    b->retain();  // in use elsewhere
    EXPECT_EQ(cache.count(), 2u);
    frames(1);  // the new textures' autorelease references go with the frame

    LogCapture log;
    // Two textures give one line each, and the total follows as the third: 2 x 38400 = 76800
    // bytes.
    cache.dumpMemoryReport();
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_NE(log.lines()[0].find("a.png"), std::string::npos);
    // 96 x 128 stored at (0.833, 0.9375): 80 x 120 pixels of 4 bytes.
    EXPECT_NE(log.lines()[0].find("bytes=38400"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[2].find("total 76800 bytes"), std::string::npos) << log.lines()[2];

    // By now a.png is held by the cache alone and goes, while the retain above keeps b.png.
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.textureForKey("a.png"), nullptr);
    EXPECT_EQ(cache.textureForKey("b.png"), b);
    // Removal by key does not ask who else holds the texture: the entry goes, and the object lives
    // on with the one reference taken by this test.
    cache.removeTextureForKey("b.png");
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_EQ(b->referenceCount(), 1u);
    b->release();

    // A new surface size: the next request reloads at the new storage scale.
    Texture* before = cache.addImage("a.png");
    // Keeps the old texture alive, so the new one cannot be given the same address and make the
    // pointer comparison below meaningless.
    before->retain();
    // Half the surface in each direction halves the storage too: the 80 stored columns become 40.
    Director::instance().setFrameSize({320, 480});
    Texture* after = cache.addImage("a.png");
    EXPECT_NE(after, before);
    EXPECT_EQ(after->storedWidth(), 40);
    before->release();
    FileUtils::instance().setSearchPaths({});
}

TEST(PropertyListTest, ReadsEveryTypeAndReportsWrongOnes) {
    setLogEcho(false);
    auto root = plist::parse(R"(<?xml version="1.0"?><!DOCTYPE plist><plist version="1.0"><dict>
        <key>name</key><string>star</string><key>count</key><integer>-12</integer>
        <key>speed</key><real>2.5</real><key>on</key><true/><key>off</key><false/>
        <key>blob</key><data>aGVsbG8=</data><key>when</key><date>2013-01-02T03:04:05Z</date>
        <key>list</key><array><integer>1</integer><string>{{1,2},{3,4}}</string></array>
        <key>nested</key><dict/></dict></plist>)", "test.plist");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->requireString("name", "test.plist"), "star");
    EXPECT_EQ(root->requireInteger("count", "test.plist"), -12);
    EXPECT_EQ(root->requireNumber("speed", "test.plist"), 2.5);
    EXPECT_EQ(root->requireBoolean("on", "test.plist"), true);
    EXPECT_EQ(root->requireBoolean("off", "test.plist"), false);
    EXPECT_EQ(root->find("blob")->text(), "hello");
    EXPECT_EQ(root->find("when")->type(), PlistValue::Type::Date);
    ASSERT_TRUE(root->requireArray("list", "test.plist"));
    EXPECT_EQ(plist::parseRect(root->find("list")->items()[1].text()), Rect(1, 2, 3, 4));
    EXPECT_TRUE(root->requireDict("nested", "test.plist"));

    // Opened after the good reads, so the three lines counted below come from the three wrong
    // requests alone.
    LogCapture log;
    EXPECT_FALSE(root->requireString("count", "test.plist"));
    EXPECT_FALSE(root->requireNumber("name", "test.plist"));
    EXPECT_FALSE(root->requireDict("absent", "test.plist"));
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_NE(log.lines()[0].find("test.plist: key 'count' is an integer, expected a string"), std::string::npos);
    EXPECT_NE(log.lines()[2].find("key 'absent' is missing"), std::string::npos);
    // A value that does not fit its element fails the whole parse, not just that element.
    EXPECT_FALSE(plist::parse("<plist><integer>x</integer></plist>", "bad.plist"));
    setLogEcho(true);
}

}  // namespace
}  // namespace tw::test
