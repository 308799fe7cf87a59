// The monkey's checks catch what they are there for: screens made faulty on purpose (a
// looping sound left playing, a screen the back key cannot leave) fail with their seed
// and a shrunk script that still fails when replayed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/app/Application.h"
#include "engine/app/Director.h"
#include "engine/base/StateRegistry.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "host/Monkey.h"

namespace tw::test {
namespace {

// Selects how Room misbehaves. It is shared by the whole file and read while the monkey runs, so a
// test sets it before calling run.
enum class Fault { None, LoopLeftPlaying, BackGoesNowhere };
Fault g_fault = Fault::None;

// Declared early because the two screens lead to each other: Room's back key needs Home, and
// Home's touch needs Room.
Scene* homeScene();

// A deep screen: it hums in a loop while it is up, and back leads home.
class Room : public Layer {
public:
    static Scene* scene() {
        auto* l = new Room();
        l->autorelease();
        // The monkey's report uses this registered name, and the expected messages below contain
        // it.
        StateRegistry::instance().setClassName(l, "Room");
        l->setKeypadEnabled(true);
        Scene* s = Scene::create();
        s->addChild(l);
        return s;
    }
    // Each entry starts a new loop and keeps its id, which onExit needs to stop that very sound.
    void onEnter() override {
        Layer::onEnter();
        hum_ = AudioPlayer::instance().playEffect("hum.wav", true);
    }
    // With LoopLeftPlaying the stop is skipped, and the hum outlives the screen that started it.
    void onExit() override {
        if (g_fault != Fault::LoopLeftPlaying) AudioPlayer::instance().stopEffect(hum_);
        Layer::onExit();
    }
    // With BackGoesNowhere the key is accepted but nothing happens, so Room stays up.
    void keyBackClicked() override {
        if (g_fault != Fault::BackGoesNowhere) Director::instance().replaceScene(homeScene());
    }

private:
    EffectId hum_ = kNoEffect;
};

// Character selection: one big picture; a touch on it opens the room.
class Home : public Layer {
public:
    static Home* create() {
        auto* l = new Home();
        l->autorelease();
        // Registered under a name other than its class; the stuck-screen message expects
        // SelectionView, not Home.
        StateRegistry::instance().setClassName(l, "SelectionView");
        // A plain 64 by 64 picture made in memory, so no image file is needed. Scaled by 2 it
        // measures 128 by 128, placed at the middle of the 320 by 480 design area.
        DecodedImage img;
        img.width = img.height = 64;
        img.pixels.assign(64 * 64, 0xff3080c0u);
        Sprite* door = Sprite::createWithTexture(Texture::createFromImage(img));
        door->setPosition(160, 240);
        door->setScale(2);
        l->addChild(door);
        l->setTouchEnabled(true);
        return l;
    }
    // The touch's position is not looked at; a touch ending anywhere that reaches this layer opens
    // Room.
    void touchesEnded(const TouchSet&, TouchEvent*) override { Director::instance().replaceScene(Room::scene()); }
};

Scene* homeScene() {
    Scene* s = Scene::create();
    s->addChild(Home::create());
    return s;
}

class RoomsApp : public Application {
public:
    bool applicationDidFinishLaunching() override {
        Director::instance().setDesignResolution({320, 480}, ResolutionPolicy::ShowAll);
        Director::instance().runWithScene(homeScene());
        return true;
    }
};

class MonkeyTest : public ::testing::Test {
protected:
    MonkeyOptions options(const char* name) {
        MonkeyOptions o;
        o.outDir = (std::filesystem::path(TW_BINARY_DIR) / "test-output" / "monkey-test" / name).string();
        // Clears what an earlier run left, so a script found later was written by this one.
        std::filesystem::remove_all(o.outDir);
        o.events = 200;
        // Fixed because the failure text and the script's file name below both contain the seed.
        o.seed = 5;
        o.exitAtOnce = true;
        o.makeApp = [] { return std::make_unique<RoomsApp>(); };
        return o;
    }
    // Runs the monkey; its report.
    std::string run(const MonkeyOptions& o, int& code) {
        std::ostringstream report;
        // Captures standard output. The old buffer must be put back before report is destroyed, or
        // std::cout would keep pointing at a dead one.
        auto* saved = std::cout.rdbuf(report.rdbuf());
        code = runMonkey(o);
        std::cout.rdbuf(saved);
        return report.str();
    }
};

TEST_F(MonkeyTest, SoundScreensThatBehaveHold) {
    g_fault = Fault::None;
    int code;
    std::string report = run(options("sound"), code);
    EXPECT_EQ(code, 0) << report;
}

TEST_F(MonkeyTest, EveryFaultComesBackAsItsSeedAndAShrunkScriptThatStillFails) {
    struct Case {
        Fault fault;
        const char* name;
        const char* says;
    };
    for (const Case& c : {Case{Fault::LoopLeftPlaying, "loop", "a looping sound (effect 1) started on Room plays on"},
                          Case{Fault::BackGoesNowhere, "stuck", "stuck screen: Room is up where the back keys should have led to SelectionView"}}) {
        SCOPED_TRACE(c.name);
        g_fault = c.fault;
        MonkeyOptions o = options(c.name);
        int code;
        std::string report = run(o, code);
        EXPECT_EQ(code, 1) << report;
        EXPECT_NE(report.find("seed 5 failed"), std::string::npos) << report;
        EXPECT_NE(report.find(c.says), std::string::npos) << report;
        const std::string shrunk = o.outDir + "/seed-5.shrunk.script";
        std::ifstream f(shrunk);
        std::string line;
        int lines = 0;
        while (std::getline(f, line)) ++lines;
        // A missing file also reads as zero lines and fails here. The upper limit of 12 shows real
        // shrinking from a run of 200 events.
        EXPECT_GT(lines, 0);
        EXPECT_LE(lines, 12) << report;
        // The shrunk script fails again when replayed with the checks.
        o.replay = shrunk;
        // The same options are reused on purpose: calling options() again would delete the folder
        // holding the shrunk script.
        std::string again = run(o, code);
        EXPECT_EQ(code, 1) << again;
        EXPECT_NE(again.find(c.says), std::string::npos) << again;
    }
    // Leaves the shared setting as other tests expect to find it.
    g_fault = Fault::None;
}

// A fault that needs the game to have run a while first: the shrinker keeps that time but
// not the taps and drags that only filled it.
TEST(MonkeyShrink, KeepsTheTimeALineLandsAtButNotWhatFilledIt) {
    auto frameOfBack = [](const std::vector<std::string>& lines) {
        long frames = 0;
        for (const std::string& l : lines) {
            if (l == "key back") return frames;
            std::istringstream in(l);
            std::string word;
            double v[6];
            in >> word;
            if (word == "wait" && in >> v[0]) frames += std::lround(v[0] * 60);
            if (word == "tap") frames += 1;
            if (word == "drag" && in >> v[0] >> v[1] >> v[2] >> v[3] >> v[4]) frames += std::lround(v[4] * 60);
        }
        return -1L;
    };
    auto fails = [&](const std::vector<std::string>& lines) { return frameOfBack(lines) >= 90; };
    const std::vector<std::string> lines = {"tap 3 3", "wait 1", "bridge {}", "drag 0 0 9 9 0.5 4", "key back", "wait 2"};
    const std::vector<std::string> shrunk = shrinkLines(lines, fails, 100);
    EXPECT_EQ(shrunk, (std::vector<std::string>{"wait 1.5000", "key back"}));
    EXPECT_EQ(frameOfBack(shrunk), 90);
}

}  // namespace
}  // namespace tw::test
