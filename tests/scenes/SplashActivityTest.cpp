// The splash screen: its layout, the play picture as the only target, the back key and
// the squeeze.
#include "shell/AppEntryPoints.h"
#include "ShellFixture.h"
#include "screens/SplashActivity.h"
#include "kit/ZorImage.h"
#include "engine/base/StateRegistry.h"
#include "engine/input/KeypadDispatcher.h"

namespace shell::test {
namespace {

// Launches the game for each test and keeps the splash layer at hand. The pointer is borrowed from
// the running scene, so a test that resets the director or replaces the scene must look the layer
// up again.
class SplashTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        launch();
        splash = dynamic_cast<SplashActivity*>(runningLayer());
        ASSERT_NE(splash, nullptr);
        frames(1);
    }
    // Looks the layer up on each call instead of using the kept pointer, so it also works after a
    // scene change. Gives an empty string when there is no layer or it has no registered class
    // name.
    std::string sceneClass() const {
        tw::Node* layer = runningLayer();
        const std::string* name = layer ? tw::StateRegistry::instance().className(layer) : nullptr;
        return name ? *name : "";
    }
    SplashActivity* splash = nullptr;
};

// Layout numbers are in the 768 x 1024 design space and scaled per axis to 320 x 480. The play
// picture's (398, 236) becomes about (165.8, 110.6). The splash picture is narrowed to nine tenths
// in x only.
TEST_F(SplashTest, LaysOutTheSplashAndPlayPicturesAndHidesTheMoreButton) {
    EXPECT_FLOAT_EQ(splash->scale_x, 320.0f / 768);
    EXPECT_FLOAT_EQ(splash->scale_y, 480.0f / 1024);
    EXPECT_EQ(splash->win_size.width, 320);
    ASSERT_NE(splash->splash_picture, nullptr);
    EXPECT_EQ(splash->splash_picture->position(), (tw::Vec2{160, 240}));
    EXPECT_FLOAT_EQ(splash->splash_picture->scaleX(), 0.9f * 320 / 768);
    EXPECT_FLOAT_EQ(splash->splash_picture->scaleY(), 480.0f / 1024);
    ASSERT_NE(splash->play_picture, nullptr);
    EXPECT_FLOAT_EQ(splash->play_picture->position().x, 398.0f * 320 / 768);
    EXPECT_FLOAT_EQ(splash->play_picture->position().y, 236.0f * 480 / 1024);
    EXPECT_FLOAT_EQ(splash->play_picture->scaleX(), 320.0f / 768);
    EXPECT_FLOAT_EQ(splash->play_picture->scaleY(), 480.0f / 1024);
    // The splash has no init half: it starts unsqueezed.
    EXPECT_FLOAT_EQ(splash->scaleY(), 1.0f);
    // Nothing has taken the events since SetUp, so they still include those of the launch.
    auto events = takeEvents();
    EXPECT_TRUE(has(events, "host:hideMore?")) << "asked for (no Java host in tests, so not found)";
}

// Only where the touch ends decides: a drag from elsewhere onto the picture starts the game, and a
// drag off it does not. The point "on" is the picture's own position in design space.
TEST_F(SplashTest, OnlyTheEndOfATouchOnThePlayPictureStartsTheGame) {
    const tw::Vec2 on{398, 236};
    const tw::Vec2 off{100, 900};
    const struct {
        const char* name;
        tw::Vec2 began, ended;
        bool starts;
    } cases[] = {
        {"on to on", on, on, true},
        {"off to on", off, on, true},
        {"on to off", on, off, false},
        {"off to off", off, off, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts a new game. The director goes first so that the scenes die before their
        // application, as in TearDown, and the new director needs its frame size again. The new
        // player forgets the music file of the row before. From here on the kept splash pointer is
        // stale, so the loop uses sceneClass().
        tw::Director::reset();
        tw::AudioPlayer::setInstance(std::make_unique<tw::RecordingAudioPlayer>());
        tw::Director::instance().setFrameSize({640, 960});
        app_.reset();
        launch();
        frames(1);
        takeEvents();
        touch(tw::TouchPhase::Began, c.began);
        frames(1);
        touch(tw::TouchPhase::Ended, c.ended);
        auto events = takeEvents();
        EXPECT_EQ(has(events, "log:method called"), c.starts);
        EXPECT_EQ(tw::AudioPlayer::instance().musicFile() == "BGM.mp3", c.starts);
        // The point's log line comes in every case, last.
        ASSERT_FALSE(events.empty());
        // rfind with position 0 matches only at the start of the string, so this checks the prefix
        // and leaves the numbers in the line open.
        EXPECT_EQ(events.back().rfind("log:ccp(POSX*", 0), 0u) << events.back();
        if (c.starts) {
            std::vector<std::string> order;
            for (auto& e : events)
                if (e.rfind("sound:", 0) == 0 || e == "log:method called") order.push_back(e);
            // Comparing the whole list checks the order and also that no sound or call happens
            // twice: the music starts, its volume is set, then the method is called.
            EXPECT_EQ(order, (std::vector<std::string>{"sound:play_music BGM.mp3", "sound:music_volume",
                                                       "log:method called"}));
            EXPECT_TRUE(tw::AudioPlayer::instance().musicLoops());
            EXPECT_FLOAT_EQ(tw::AudioPlayer::instance().musicVolume(), 0.2f);
        }
        // The title screen replaces the splash on the next frame, without a transition.
        EXPECT_EQ(sceneClass(), "SplashActivity");
        frames(1);
        EXPECT_EQ(sceneClass(), c.starts ? "HelloWorld" : "SplashActivity");
    }
}

// The design point (384, 512) becomes 384 * 320 / 768 = 160 and 512 * 480 / 1024 = 240. Y grows
// upwards, so 1024 is the top edge at 480. A move must update the stored point too.
TEST_F(SplashTest, TouchPointIsKeptInTheLayersOwnSpace) {
    touch(tw::TouchPhase::Began, {384, 512});
    EXPECT_NEAR(splash->touch_point.x, 160, 1e-3);
    EXPECT_NEAR(splash->touch_point.y, 240, 1e-3);
    touch(tw::TouchPhase::Moved, {0, 1024});
    EXPECT_NEAR(splash->touch_point.x, 0, 1e-3);
    EXPECT_NEAR(splash->touch_point.y, 480, 1e-3);
    // Closes the gesture begun above without ending it on a target.
    touch(tw::TouchPhase::Cancelled, {0, 1024});
}

TEST_F(SplashTest, BackKeyGoesToTheHostAndTheSplashStays) {
    takeEvents();
    tw::Director::instance().keypadDispatcher().dispatchBackKey();
    // A scene change shows on the frame after it is asked for, so two frames are enough to reveal
    // one.
    frames(2);
    auto events = takeEvents();
    EXPECT_EQ(events, (std::vector<std::string>{"log:Open Web View......", "host:getInstance?", "log:Back Key Click"}));
    EXPECT_EQ(runningLayer(), splash);
}

TEST_F(SplashTest, SqueezeDuringTheSplashAnimatesItWithTheTopEdgeFixed) {
    fromHostThread([] { ScaleMyView("90"); });
    // One frame has to do both halves: run the queued request, then let the layer's per-frame
    // check see the flag and start the animation.
    frames(1);
    EXPECT_EQ(splash->anchorPoint(), (tw::Vec2{0.5f, 1.0f}));
    EXPECT_EQ(splash->numberOfRunningActions(), 1u);
    seconds(0.5);
    EXPECT_FLOAT_EQ(splash->scaleY(), 0.91f);
    // The top edge stays at the top of the window.
    EXPECT_NEAR(splash->convertToWorldSpace({0, 480}).y, 480, 1e-3);
    // The layer shrinks towards its top anchor, so the bottom edge rises by the missing part: 480
    // * (1 - 0.91) = 43.2.
    EXPECT_NEAR(splash->convertToWorldSpace({0, 0}).y, 480 * 0.09f, 1e-3);
}

// The value alone must not squeeze a new splash; only a raised flag does, and here it is down.
TEST_F(SplashTest, RequestBeforeTheSplashExistedIsNotAppliedToIt) {
    ScalePixels = 91;
    IsScaleWithAnimation = false;  // already taken by an earlier scene
    tw::Director::instance().replaceScene(SplashActivity::scene());
    frames(2);
    auto* fresh = dynamic_cast<SplashActivity*>(runningLayer());
    ASSERT_NE(fresh, nullptr);
    // The new splash was made while the old one was still running, so different addresses prove
    // that the scene was replaced.
    EXPECT_NE(fresh, splash);
    EXPECT_FLOAT_EQ(fresh->scaleY(), 1.0f);
    EXPECT_EQ(fresh->numberOfRunningActions(), 0u);
}

}  // namespace
}  // namespace shell::test
