/*
 * Feeds damaged or incomplete pictures and sprite sheets to the loaders and checks that each costs
 * exactly one log line and ends in a defined result: a placeholder texture, a skipped or clipped
 * frame, or null. The cases form a table of a step that writes the files, a step that loads them
 * and judges the outcome, and words the log line must contain. The fixture encodes one valid 8x8
 * PNG, which cases cut or patch and the sheets use as their picture. The loop at the end runs
 * every case with a purged frame cache.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/render/RenderTestSupport.h"

namespace tw::test {
namespace {

class BadAssetTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        dir_ = outputDir();
        FileUtils::instance().setAssetRoot(dir_);
        // Coordinates stop at 7, so the largest channel value is 210 and still fits a byte.
        DecodedImage img = makeImage(8, 8, [](int x, int y) { return argb(255, x * 30, y * 30, 0); });
        std::string err;
        ASSERT_TRUE(encodePng(img.pixels.data(), 8, 8, 32, png_, err)) << err;
        write("sheet.png", png_);
    }
    void TearDown() override {
        FileUtils::instance().setSearchPaths({});
        RenderTest::TearDown();
    }

public:
    // Public because the case lambdas reach it through a BadAssetTest reference, which protected
    // access from the derived test class would not allow.
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(std::filesystem::path(dir_) / name, std::ios::binary) << bytes;
    }
    // Wraps frame entries in an otherwise complete sheet that names the valid picture, so a case
    // can go wrong only through the entries it passes.
    static std::string sheet(const std::string& frames) {
        return R"(<?xml version="1.0"?><plist version="1.0"><dict><key>frames</key><dict>)" + frames +
               R"(</dict><key>metadata</key><dict><key>format</key><integer>2</integer>)"
               R"(<key>textureFileName</key><string>sheet.png</string></dict></dict></plist>)";
    }
    // Placed beside a bad entry to show that one faulty frame does not cost the sheet its other
    // frames.
    static std::string goodFrame(const std::string& name) {
        return "<key>" + name + "</key><dict><key>frame</key><string>{{0,0},{4,4}}</string><key>offset</key>"
               "<string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{4,4}</string></dict>";
    }
    std::string dir_;
    std::string png_;
};

// Null counts as a failure: a broken picture must still give a sprite that can be drawn.
bool isMagenta(Sprite* s) { return s && s->texture() && s->texture()->isPlaceholder(); }

TEST_F(BadAssetTest, EachBadInputLogsOneClearLineAndNothingBreaks) {
    struct Case {
        const char* what;
        std::function<void(BadAssetTest&)> prepare;
        std::function<bool()> act;  // true when the outcome is the sound one
        std::vector<std::string> mentions;  // the one log line names all of these
    };
    // The missing picture is requested twice and may still log only once, so the failure has to be
    // remembered after the first attempt.
    const std::vector<Case> cases = {
        {"corrupt PNG", [](BadAssetTest& t) { t.write("corrupt.png", std::string("\x89PNG\r\n\x1a\n", 8) + "garbage!!"); },
         [] { return isMagenta(Sprite::create("corrupt.png")); }, {"corrupt.png"}},
        {"truncated PNG", [](BadAssetTest& t) { t.write("cut.png", t.png_.substr(0, t.png_.size() / 2)); },
         [] { return isMagenta(Sprite::create("cut.png")); }, {"cut.png"}},
        {"missing picture", [](BadAssetTest&) {},
         [] { return isMagenta(Sprite::create("nowhere.png")) && isMagenta(Sprite::create("nowhere.png")); },
         {"nowhere.png", "not found"}},
        {"empty file", [](BadAssetTest& t) { t.write("empty.png", ""); },
         [] { return isMagenta(Sprite::create("empty.png")); }, {"empty.png"}},
        {"zero-width PNG",
         [](BadAssetTest& t) {
             // Starts from the valid file and changes only the width and its checksum, so nothing
             // else can be the cause of the rejection.
             std::string p = t.png_;
             // A PNG opens with an 8-byte signature, then the chunk's 4-byte length and 4-byte
             // type, which puts the width at bytes 16 to 19.
             std::fill(p.begin() + 16, p.begin() + 20, '\0');  // IHDR width
             // The checksum covers the chunk's type and data, 4 + 13 = 17 bytes from offset 12. It
             // is recomputed so that the decoder gets as far as the zero width instead of stopping
             // at a mismatch.
             const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(p.data() + 12), 17);
             // The checksum follows at 12 + 17 = 29, highest byte first: i = 0 stores bits 24 to
             // 31.
             for (int i = 0; i < 4; ++i) p[29 + i] = char((crc >> (24 - 8 * i)) & 0xff);
             t.write("zero.png", p);
         },
         [] { return isMagenta(Sprite::create("zero.png")); }, {"zero.png"}},
        {"sheet frame missing a key",
         [](BadAssetTest& t) {
             // bad.png has no offset entry, and the log line has to name that key as well as the
             // frame and the sheet.
             t.write("missing.plist", sheet(goodFrame("ok.png") +
                                            "<key>bad.png</key><dict><key>frame</key><string>{{0,0},{4,4}}</string>"
                                            "<key>sourceSize</key><string>{4,4}</string></dict>"));
         },
         [] {
             SpriteFrameCache::instance().addSpriteFramesWithFile("missing.plist");
             return SpriteFrameCache::instance().spriteFrameByName("ok.png") &&
                    !SpriteFrameCache::instance().spriteFrameByName("bad.png");
         },
         {"missing.plist", "bad.png", "'offset'", "missing"}},
        {"picture past the side limit",
         [](BadAssetTest& t) {
             std::string p = t.png_;
             // PNG numbers are big-endian, so 0x40 in the third byte means 0x4000, or 16384. Only
             // the header claims this width; the pixel data still belongs to an 8x8 picture, and
             // the log line must name the size, not a decoding failure.
             const char side[4] = {0, 0, 0x40, 0};  // 16384 wide in IHDR
             std::copy(side, side + 4, p.begin() + 16);
             // As in the zero-width case, a stale checksum could get the file refused before its
             // size is considered.
             const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(p.data() + 12), 17);
             for (int i = 0; i < 4; ++i) p[29 + i] = char((crc >> (24 - 8 * i)) & 0xff);
             t.write("huge.png", p);
         },
         [] { return isMagenta(Sprite::create("huge.png")); }, {"huge.png", "16384x8", "longer than 8192"}},
        {"sheet frame outside its picture",
         [](BadAssetTest& t) {
             t.write("outside.plist",
                     sheet("<key>out.png</key><dict><key>frame</key><string>{{4,-2},{6,5}}</string><key>offset</key>"
                           "<string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key>"
                           "<string>{6,5}</string></dict>"));
         },
         [] {
             SpriteFrameCache::instance().addSpriteFramesWithFile("outside.plist");
             SpriteFrame* f = SpriteFrameCache::instance().spriteFrameByName("out.png");
             // The frame {{4,-2},{6,5}} spans x from 4 to 10 and y from -2 to 3. Cut to the 8x8
             // picture it keeps x 4 to 8 and y 0 to 3, hence origin (4, 0) and size 4 by 3. It
             // stays usable for a sprite.
             return f && f->rect() == Rect(4, 0, 4, 3) && Sprite::createWithSpriteFrame(f);
         },
         {"outside.plist", "out.png", "outside its 8x8 picture", "clipped"}},
        {"sheet frame of NaN",
         [](BadAssetTest& t) {
             // Parsers in the style of strtod accept "nan" as a number, so successful parsing
             // alone would not keep this frame out.
             t.write("nan.plist", sheet(goodFrame("fine.png") +
                                        "<key>nan.png</key><dict><key>frame</key><string>{{nan,0},{4,4}}</string>"
                                        "<key>offset</key><string>{0,0}</string><key>sourceSize</key>"
                                        "<string>{4,4}</string></dict>"));
         },
         [] {
             SpriteFrameCache::instance().addSpriteFramesWithFile("nan.plist");
             return SpriteFrameCache::instance().spriteFrameByName("fine.png") &&
                    !SpriteFrameCache::instance().spriteFrameByName("nan.png");
         },
         {"nan.plist", "nan.png", "'frame'"}},
        {"sheet key of the wrong type",
         [](BadAssetTest& t) {
             // The frame key is present but holds an integer where text is expected; the log line
             // must name the type it found.
             t.write("types.plist", sheet(goodFrame("fine.png") +
                                          "<key>odd.png</key><dict><key>frame</key><integer>7</integer><key>offset</key>"
                                          "<string>{0,0}</string><key>sourceSize</key><string>{4,4}</string></dict>"));
         },
         [] {
             SpriteFrameCache::instance().addSpriteFramesWithFile("types.plist");
             return SpriteFrameCache::instance().spriteFrameByName("fine.png") &&
                    !SpriteFrameCache::instance().spriteFrameByName("odd.png");
         },
         {"types.plist", "odd.png", "'frame'", "an integer"}},
        {"sheet that is not XML", [](BadAssetTest& t) { t.write("broken.plist", "<plist><dict><key>frames"); },
         [] {
             SpriteFrameCache::instance().addSpriteFramesWithFile("broken.plist");
             return SpriteFrameCache::instance().count() == 0;
         },
         {"broken.plist"}},
        {"sheet with no frames dict", [](BadAssetTest& t) { t.write("empty.plist", "<plist><dict/></plist>"); },
         [] {
             // This one is well-formed XML, unlike the case before it, so the complaint has to be
             // about the absent frames entry.
             SpriteFrameCache::instance().addSpriteFramesWithFile("empty.plist");
             return SpriteFrameCache::instance().count() == 0;
         },
         {"empty.plist", "'frames'"}},
        {"unknown frame name", [](BadAssetTest&) {},
         [] { return Sprite::createWithSpriteFrameName("nope.png") == nullptr; }, {"nope.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Names such as fine.png occur in more than one sheet, and some cases expect a count of
        // zero, so frames from an earlier case must not linger.
        SpriteFrameCache::purge();
        c.prepare(*this);
        // Capturing starts after the files are written, so only loading and drawing can add lines.
        LogCapture log;
        EXPECT_TRUE(c.act());
        // Drawn while the capture is still active, so a complaint from the renderer would break
        // the count of one.
        frames(1);  // drawing the placeholder is fine too
        // A fatal check, because the loop below reads the first line.
        ASSERT_EQ(log.lines().size(), 1u) << (log.lines().empty() ? "" : log.lines().back());
        for (const auto& m : c.mentions) EXPECT_NE(log.lines()[0].find(m), std::string::npos) << log.lines()[0];
    }
}

}  // namespace
}  // namespace tw::test
