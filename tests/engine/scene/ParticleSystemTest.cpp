#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/base/FileUtils.h"
#include "engine/base/PropertyList.h"
#include "engine/render/RenderTestSupport.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/ParticleSystem.h"

namespace tw::test {
namespace {

// Adding 16 to the window bits makes zlib write a gzip wrapper instead of its own. The input is
// compressed by a single Z_FINISH call, so the buffer must hold the whole result; the 256 spare
// bytes leave room for the wrapper when a small input does not shrink.
std::string gzipped(const std::string& in) {
    z_stream z{};
    deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(in.size() + 256, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A designer's list: a burst of 60 over half a second, each living 1 +- 0.3 s.
std::string burstList(const std::string& texture = "", const std::string& duration = "0.5") {
    std::string s = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>angle</key><real>90</real><key>angleVariance</key><real>180</real>
<key>blendFuncDestination</key><integer>1</integer><key>blendFuncSource</key><integer>770</integer>
<key>duration</key><real>)" + duration + R"(</real><key>emitterType</key><integer>0</integer>
<key>finishColorAlpha</key><real>0</real><key>finishColorBlue</key><real>0</real>
<key>finishColorGreen</key><real>0.7</real><key>finishColorRed</key><real>1</real>
<key>finishParticleSize</key><real>8</real><key>gravityx</key><real>0</real><key>gravityy</key><real>-300</real>
<key>maxParticles</key><integer>60</integer><key>particleLifespan</key><real>1</real>
<key>particleLifespanVariance</key><real>0.3</real><key>sourcePositionVariancex</key><real>20</real>
<key>sourcePositionVariancey</key><real>20</real><key>speed</key><real>260</real><key>speedVariance</key><real>80</real>
<key>startColorAlpha</key><real>1</real><key>startColorBlue</key><real>0.1</real>
<key>startColorGreen</key><real>0.85</real><key>startColorRed</key><real>1</real>
<key>startParticleSize</key><real>48</real><key>startParticleSizeVariance</key><real>16</real>
<key>rotationStart</key><real>0</real><key>rotationEnd</key><real>360</real>
)";
    // A given texture replaces the whole key and value, not just the file name, so a caller can
    // add further keys such as embedded picture data.
    s += texture.empty() ? "<key>textureFileName</key><string>spark.png</string>\n" : texture;
    s += "</dict></plist>\n";
    return s;
}

// Points the shared file search at the output directory, so names in the lists resolve to files
// the tests have written there. The old search paths are kept and put back in TearDown, because
// the FileUtils instance outlives the test and later tests would otherwise inherit this directory.
class ParticleSystemTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        dir_ = outputDir();
        savedPaths_ = FileUtils::instance().searchPaths();
        FileUtils::instance().setSearchPaths({dir_});
        // The picture the lists name, as a file beside them.
        DecodedImage img = makeImage(16, 16, [](int x, int y) {
            // A white disc of radius just under 7 pixels around (8, 8), transparent outside.
            const int dx = x - 8, dy = y - 8;
            return dx * dx + dy * dy < 49 ? argb(255, 255, 255, 255) : 0u;
        });
        std::string png, err;
        encodePng(img.pixels.data(), 16, 16, 64, png, err);
        // Kept so that the embedding test can pack the very same picture into a list.
        pngBytes_ = png;
        write("spark.png", png);
    }
    void TearDown() override {
        FileUtils::instance().setSearchPaths(savedPaths_);
        RenderTest::TearDown();
    }
    void write(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // anything loads it.
        std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
    }
    // The list must be on disk before create() reads it, and the seed is set before the first
    // frame so that no particle is born from an unseeded state. Two systems that must coexist with
    // their own files need different names.
    ParticleSystem* make(const std::string& list, const std::string& name = "burst.plist") {
        write(name, list);
        ParticleSystem* p = ParticleSystem::create(name);
        p->setRandomSeed(11);
        p->setPosition(160, 240);
        scene()->addChild(p);
        return p;
    }
    std::string dir_, pngBytes_;
    std::vector<std::string> savedPaths_;
};

// The file's numbers: rate = 60 / 1 s, emitting for 0.5 s, so 30 particles, all gone
// between 0.7 and 1.3 s after they were born; a finished burst leaves nothing drawn.
TEST_F(ParticleSystemTest, ABurstEmitsTheFilesCountAndDiesOutWithinItsLifetimes) {
    // The background is sampled before the burst exists, at the frame pixel under the emitter:
    // point (160, 240) is pixel (320, 480).
    draw();
    const uint32_t background = pixelOf(frame(), 320, 480);
    ParticleSystem* p = make(burstList());
    EXPECT_FLOAT_EQ(p->emissionRate(), 60);
    frames(30);
    EXPECT_FALSE(p->isActive());
    EXPECT_EQ(p->emittedCount(), 30);
    // Nobody has died yet: the oldest particle is 0.5 s old and the shortest life is 0.7 s.
    EXPECT_EQ(p->particleCount(), 30);
    frames(30);  // 1 s: the first-born of life 0.7 .. 1.3 have partly gone
    EXPECT_EQ(p->emittedCount(), 30);
    EXPECT_GT(p->particleCount(), 0);
    EXPECT_LT(p->particleCount(), 30);
    frames(18);  // 1.3 s after the last birth at 0.5 s, everything is gone
    // These 30 frames cover the half second over which births were spread. In all 108 frames have
    // run, or 1.8 s, which is 0.5 s of emission plus the longest life of 1.3 s.
    frames(30);
    EXPECT_EQ(p->particleCount(), 0);
    draw();
    EXPECT_EQ(pixelOf(frame(), 320, 480), background);
    EXPECT_TRUE(p->isRunning());  // the game keeps finished bursts on its layer
}

TEST_F(ParticleSystemTest, LifetimesStayWithinTheFilesVariance) {
    ParticleSystem* p = make(burstList());
    frames(1);
    std::vector<float> lives;
    // timeToLive counts down, so samples are taken after every frame to catch each particle soon
    // after birth. Sampling ends before 0.5 s, when even a life of 0.7 s has time left, hence the
    // lower bound above zero.
    for (int f = 0; f < 29; ++f) {
        for (const auto& q : p->particles()) lives.push_back(q.timeToLive);
        frames(1);
    }
    // The iterators below may not be dereferenced for an empty list.
    ASSERT_FALSE(lives.empty());
    EXPECT_LE(*std::max_element(lives.begin(), lives.end()), 1.3f);
    EXPECT_GT(*std::min_element(lives.begin(), lives.end()), 0.0f);
}

// The game's switch: a life of -1 stops visible emission at once, the living particles
// finish their lives, and a life of 1 starts it again.
TEST_F(ParticleSystemTest, ALifeOfMinusOneStopsVisibleEmission) {
    // A duration of -1 means endless emission, so the system is still active after a full second.
    ParticleSystem* p = make(burstList("", "-1"));
    frames(60);
    EXPECT_TRUE(p->isActive());
    // After 1 s about 60 have been born. Those from the first 0.3 s, about 18, may already be
    // dead, which leaves at least 42.
    EXPECT_GT(p->particleCount(), 40);
    p->setLife(-1);
    const int emitted = p->emittedCount();
    // 1.5 s, longer than the longest life of 1.3 s.
    frames(90);
    EXPECT_EQ(p->emittedCount(), emitted);
    EXPECT_EQ(p->particleCount(), 0);
    p->setLife(1);
    frames(10);
    EXPECT_GT(p->particleCount(), 0);
}

TEST_F(ParticleSystemTest, AFixedSeedRepeatsEveryParticle) {
    ParticleSystem* a = make(burstList());
    ParticleSystem* b = make(burstList(), "burst2.plist");
    frames(20);
    // Equal counts are required before the loop, which indexes both lists by the same number.
    // Values are compared exactly, since equal seeds and equal steps must give identical
    // arithmetic.
    ASSERT_EQ(a->particleCount(), b->particleCount());
    for (int i = 0; i < a->particleCount(); ++i) {
        EXPECT_EQ(a->particles()[i].pos, b->particles()[i].pos);
        EXPECT_EQ(a->particles()[i].timeToLive, b->particles()[i].timeToLive);
    }
}

TEST_F(ParticleSystemTest, AFinishedBurstCanTakeItselfAway) {
    ParticleSystem* p = make(burstList());
    p->setAutoRemoveOnFinish(true);
    // 110 frames pass the 1.8 s after which the last particle must be gone. The system may be
    // freed when it leaves the scene, so p is not used again.
    frames(30 + 80);
    EXPECT_TRUE(scene()->children().empty());
}

TEST_F(ParticleSystemTest, BadListsUseDefaultsAndSayWhichKeys) {
    // Capturing starts before the list is loaded, because the complaints are made during loading.
    LogCapture log;
    ParticleSystem* p = make(R"(<plist><dict><key>maxParticles</key><integer>10</integer>
        <key>duration</key><string>soon</string><key>textureFileName</key><string>spark.png</string></dict></plist>)",
                             "bad.plist");
    // Both problems, a missing key and a wrong type, are gathered into one line per file; the
    // assertion also guards front() below.
    ASSERT_EQ(log.count("bad.plist: particle description"), 1u);
    const std::string& line = log.lines().front();
    EXPECT_NE(line.find("particleLifespan"), std::string::npos) << line;
    EXPECT_NE(line.find("wrong type: duration"), std::string::npos) << line;
    frames(30);
    EXPECT_GT(p->particleCount(), 0);  // endless at the default rate

    // A list that cannot be found still gives a usable system that can join the scene and simply
    // emits nothing.
    ParticleSystem* missing = ParticleSystem::create("no-such.plist");
    ASSERT_NE(missing, nullptr);
    scene()->addChild(missing);
    frames(10);
    EXPECT_EQ(missing->particleCount(), 0);
    EXPECT_TRUE(log.contains("no-such.plist"));
}

// Numbers no designer writes. A count past the limit is read as the limit (and said); a
// count below zero and numbers that are not finite are wrong values: one line names the
// file and the key, and the key keeps its default. A finite rate however high is no
// fault: one update fills the system and no more.
TEST_F(ParticleSystemTest, RunawayNumbersAreBoundedAndSaid) {
    // The burst's own numbers: 60 at most, 60 a second, each living 1 s, at 260 points a second.
    const struct {
        const char* key;
        const char* value;
        const char* logged;  // empty: nothing logged
        int total;
        float rate, life, speed;
    } cases[] = {
        {"maxParticles", "<real>2147483648</real>", "maxParticles 2147483648 is past the limit of 2000; 2000 used",
         kParticleLimit, 2000, 1, 260},
        {"maxParticles", "<real>1e30</real>", "maxParticles 1e+30 is past the limit of 2000; 2000 used",
         kParticleLimit, 2000, 1, 260},
        {"maxParticles", "<integer>-5</integer>", "wrong values: maxParticles -5; defaults used", 100, 100, 1, 260},
        {"maxParticles", "<real>nan</real>", "wrong values: maxParticles nan; defaults used", 100, 100, 1, 260},
        {"maxParticles", "<real>inf</real>", "wrong values: maxParticles inf; defaults used", 100, 100, 1, 260},
        {"maxParticles", "<real>0</real>", "", 0, 0, 1, 260},
        {"emissionRate", "<real>nan</real>", "wrong values: emissionRate nan; defaults used", 60, 60, 1, 260},
        {"emissionRate", "<real>-inf</real>", "wrong values: emissionRate -inf; defaults used", 60, 60, 1, 260},
        {"emissionRate", "<real>1e30</real>", "", 60, 1e30f, 1, 260},
        {"particleLifespan", "<real>inf</real>", "wrong values: particleLifespan inf; defaults used", 60, 60, 1, 260},
        {"speed", "<real>-inf</real>", "wrong values: speed -inf; defaults used", 60, 60, 1, 0},
        {"speed", "<real>1e39</real>", "wrong values: speed 1e+39; defaults used", 60, 60, 1, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        std::string list = burstList("", "-1");
        const std::string k = "<key>" + std::string(c.key) + "</key>";
        const size_t at = list.find(k);
        if (at == std::string::npos) {
            list.insert(list.find("</dict>"), k + c.value);
        } else {
            const size_t end = list.find('>', list.find("</", at + k.size())) + 1;
            list.replace(at + k.size(), end - at - k.size(), c.value);
        }
        auto root = plist::parse(list, "runaway.plist");
        ASSERT_TRUE(root);
        LogCapture log;
        const ParticleDescription d = readParticleDescription(*root, "runaway.plist");
        if (*c.logged) {
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_NE(log.lines()[0].find("runaway.plist: "), std::string::npos) << log.lines()[0];
            EXPECT_NE(log.lines()[0].find(c.logged), std::string::npos) << log.lines()[0];
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
        EXPECT_EQ(d.maxParticles, c.total);
        EXPECT_EQ(d.effectiveEmissionRate(), c.rate);
        EXPECT_EQ(d.life, c.life);
        EXPECT_EQ(d.speed, c.speed);
    }

    // At the limit and a rate past any frame: full in one update, never past it, drawn.
    std::string list = burstList("", "-1");
    list.insert(list.find("</dict>"), "<key>emissionRate</key><real>1e30</real>");
    list.replace(list.find("<integer>60</integer>"), 21, "<real>1e30</real>");
    ParticleSystem* p = make(list, "runaway.plist");
    frames(1);
    EXPECT_EQ(p->particleCount(), kParticleLimit);
    frames(2);
    EXPECT_EQ(p->particleCount(), kParticleLimit);
    draw();
}

// Embedded picture data: gzip and zlib both read; data that is no picture falls back to
// the named file, or to the visible placeholder when there is none.
TEST_F(ParticleSystemTest, EmbeddedTexturesAndTheirFallbacks) {
    auto embedded = [&](const std::string& data, const std::string& file) {
        return "<key>textureFileName</key><string>" + file + "</string><key>textureImageData</key><string>" + data +
               "</string>\n";
    };
    struct Case {
        const char* name;
        std::string data, file;
        bool placeholder;
        bool logged;
    };
    // compressBound() gives the worst-case size. compress() takes that capacity in zlen and leaves
    // the real length there, to which the string is then trimmed.
    std::string zlibbed(compressBound(uLong(pngBytes_.size())), '\0');
    uLongf zlen = uLongf(zlibbed.size());
    compress(reinterpret_cast<Bytef*>(zlibbed.data()), &zlen, reinterpret_cast<const Bytef*>(pngBytes_.data()),
             uLong(pngBytes_.size()));
    zlibbed.resize(zlen);
    // The first two name files that the fixture never writes, so their picture can come only from
    // the embedded data. The third is valid base64 holding no picture; the fourth is not base64 at
    // all.
    const Case cases[] = {
        {"gzip", plist::encodeBase64(gzipped(pngBytes_)), "embedded-a.png", false, false},
        {"zlib", plist::encodeBase64(zlibbed), "embedded-b.png", false, false},
        {"garbage falls back to the file", plist::encodeBase64("not a picture at all"), "spark.png", false, true},
        {"garbage, no file: placeholder", "@@@@", "nowhere.png", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps a texture cached by an earlier case from answering for this one.
        TextureCache::purge();
        LogCapture log;
        ParticleSystem* p = make(burstList(embedded(c.data, c.file)), std::string(c.name) + ".plist");
        ASSERT_NE(p->texture(), nullptr);
        EXPECT_EQ(p->texture()->isPlaceholder(), c.placeholder);
        if (!c.placeholder) {
            // The width of the picture made in SetUp.
            EXPECT_EQ(p->texture()->pixelsWide(), 16);
        }
        EXPECT_EQ(log.contains("embedded texture data"), c.logged);
    }
}

}  // namespace
}  // namespace tw::test
