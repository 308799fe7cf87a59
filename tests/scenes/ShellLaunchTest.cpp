// Launch, the squeeze request, the screen fit, background/foreground and the renderer's
// surface coming back.
#include <climits>

#include "shell/AppEntryPoints.h"
#include "shell/ScreenFit.h"
#include "ShellFixture.h"
#include "engine/base/StateRegistry.h"
#include "engine/scene/Layer.h"

namespace shell::test {
namespace {

// Dirties the globals, launches, then checks that launch wrote them, how the window and frame rate
// came out, and which layer is running.
TEST_F(ShellTest, LaunchSetsGlobalsWindowAndFrameRateAndRunsTheSplash) {
    // These values differ from the ones expected after launch (1 and 3, and 0 for the buttons), so
    // a launch that left a global alone would fail here. resetGameGlobals() in SetUp cannot hide
    // that, because it has already run.
    all_character = 4;
    all_sound = 0;
    button_enable[2] = 5;
    button_enable2[4] = 2;
    button_enable3[0] = 5;
    launch();
    auto& director = tw::Director::instance();
    EXPECT_EQ(all_character, 1);
    EXPECT_EQ(all_sound, 3);
    // One sum per index covers all three arrays. Left alone, the values set above would give 5 at
    // index 0, 5 at index 2 and 2 at index 4. The index is printed on failure.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(button_enable[i] + button_enable2[i] + button_enable3[i], 0) << i;
    // The window is measured in points, not pixels: the fixture's 640 x 960 frame gives 320 x 480,
    // two pixels to a point.
    EXPECT_EQ(director.winSize().width, 320);
    EXPECT_EQ(director.winSize().height, 480);
    EXPECT_DOUBLE_EQ(director.animationInterval(), 1.0 / 60);
    EXPECT_FLOAT_EQ(tw::AudioPlayer::instance().musicVolume(), 0.5f);
    EXPECT_FALSE(tw::AudioPlayer::instance().isMusicPlaying());
    ASSERT_NE(runningLayer(), nullptr);
    // className() can return null, so it is asserted before the next line dereferences it.
    ASSERT_NE(tw::StateRegistry::instance().className(runningLayer()), nullptr);
    EXPECT_EQ(*tw::StateRegistry::instance().className(runningLayer()), "SplashActivity");

    // The dump shows every global under its own name.
    std::vector<std::string> names;
    for (auto& w : tw::StateRegistry::instance().globals()) names.push_back(w.name);
    for (const char* n : {"all_character", "all_sound", "button_enable", "button_enable2", "button_enable3",
                          "ScalePixels", "IsScaleWithAnimation", "getposX", "getposY"})
        EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
}

// The flag is the only thing that tells a clamped value from a real one: "2147483647" and
// "99999999999" both give INT_MAX, but only the second is saturated. Leading blanks and one sign
// are accepted, but "- 3" gives 0 because the digits must follow the sign directly.
TEST(SqueezeRequest, ReadsTheLeadingDecimalIntegerAndSaturatesOutOfRange) {
    const struct {
        const char* text;
        int n;
        bool saturated;
    } cases[] = {
        {"90", 90, false},           {"99", 99, false},          {"abc", 0, false},
        {"", 0, false},              {"-5", -5, false},          {" 42x", 42, false},
        {"\t+7", 7, false},          {"- 3", 0, false},          {"99999999999", INT_MAX, true},
        {"-99999999999", INT_MIN, true}, {"2147483647", INT_MAX, false}, {"-2147483648", INT_MIN, false},
    };
    for (auto& c : cases) {
        // Starts as the opposite of the expected answer, so a parser that forgets to write the
        // flag fails in either direction.
        bool saturated = !c.saturated;
        EXPECT_EQ(parseSqueezeRequest(c.text, &saturated), c.n) << '"' << c.text << '"';
        EXPECT_EQ(saturated, c.saturated) << '"' << c.text << '"';
    }
}

TEST_F(ShellTest, SqueezeRequestIsHandedToTheMainThreadAndTheLastOfAFrameWins) {
    launch();
    takeEvents();
    // fromHostThread() joins before it returns, so 80 is surely queued before 90. Without the join
    // the order of the two would be open and the test could not say which one wins.
    fromHostThread([] { ScaleMyView("80"); });
    fromHostThread([] { ScaleMyView("90"); });
    // Nothing changes until the main thread runs the hand-over.
    EXPECT_EQ(ScalePixels, 100.0f);
    EXPECT_FALSE(IsScaleWithAnimation);
    tw::TaskQueue::instance().runPending();
    // The stored value is the request plus one: 90 gives 91, where 80 would have given 81. Both
    // requests still leave their log line; only the value of the first is overwritten.
    EXPECT_EQ(ScalePixels, 91.0f);
    EXPECT_TRUE(IsScaleWithAnimation);
    auto events = takeEvents();
    EXPECT_TRUE(has(events, "log:80 View Scale"));
    EXPECT_TRUE(has(events, "log:90 View Scale"));

    // The largest request cannot overflow n + 1, and is reported.
    fromHostThread([] { ScaleMyView("99999999999"); });
    tw::TaskQueue::instance().runPending();
    // INT_MAX + 1 is 2147483648, a power of two that a float holds exactly, so EXPECT_EQ is fit
    // for it. Added as an int, the sum would overflow.
    EXPECT_EQ(ScalePixels, 2147483648.0f);
    events = takeEvents();
    EXPECT_TRUE(has(events, "log:2147483647 View Scale"));
    EXPECT_TRUE(has(events, "log:ScaleMyView: \"99999999999\" is beyond the range of a whole number; taken as "
                            "2147483647"));
}

// The fit pair on a bare layer: the init half at once, the per-frame half animated.
class ScreenFitTest : public ShellTest {
protected:
    // Runs a bare scene instead of calling launch(), so no game screen touches the fit globals.
    // The drain comes last: by then the scene holds the layer, and only the reference from its
    // creation goes.
    void SetUp() override {
        ShellTest::SetUp();
        tw::Scene* s = tw::Scene::create();
        layer = new Probe();
        layer->autorelease();
        s->addChild(layer);
        tw::Director::instance().runWithScene(s);
        layer->schedule(tw::scheduleSelector(&Probe::tick));
        tw::AutoreleasePool::instance().drain();
    }
    // The per-frame check, scheduled on the layer as a scene schedules its ScaleMyView.
    struct Probe : tw::Layer {
        void tick(float) { screenFitUpdate(this); }
    };
    // Borrowed: the scene keeps the layer alive until TearDown resets the director.
    Probe* layer = nullptr;
};

// Scale y is the request over 100 with its sign kept, so 91 gives 0.91 and -4 gives -0.04, a
// flipped layer. No frame runs in this test, so the scheduled tick cannot be what applied the
// scale.
TEST_F(ScreenFitTest, InitAppliesTheRequestAtOnceFlippedWhenNegative) {
    const struct {
        float pixels;
        float scaleY;
    } cases[] = {{100, 1.0f}, {91, 0.91f}, {1, 0.01f}, {-4, -0.04f}};
    for (auto& c : cases) {
        ScalePixels = c.pixels;
        // Set to show that the init half takes the pending request. If it left the flag up, the
        // per-frame half would animate the same request again.
        IsScaleWithAnimation = true;
        layer->setScaleX(0.7f);
        screenFitInit(layer);
        EXPECT_EQ(layer->anchorPoint(), (tw::Vec2{0.5f, 1.0f}));
        EXPECT_FLOAT_EQ(layer->scaleY(), c.scaleY) << c.pixels;
        EXPECT_FLOAT_EQ(layer->scaleX(), 0.7f) << "scale x is the init's to leave alone";
        EXPECT_FALSE(IsScaleWithAnimation);
    }
}

// Unlike the init half, the animated half drops the fraction and the sign: -5.7 becomes 5 and ends
// at 0.05, and 49.9 becomes 49 and ends at 0.49.
TEST_F(ScreenFitTest, PendingRequestAnimatesOverHalfASecondToTheTruncatedMagnitude) {
    const struct {
        float pixels;
        float target;
    } cases[] = {{91, 0.91f}, {100, 1.0f}, {-5.7f, 0.05f}, {49.9f, 0.49f}};
    for (auto& c : cases) {
        // The layer is shared by the rows, so each one starts unsqueezed and with no action left
        // from the row before.
        layer->stopAllActions();
        layer->setScaleX(1.0f);
        layer->setScaleY(1.0f);
        ScalePixels = c.pixels;
        IsScaleWithAnimation = true;
        // In this one frame the tick sees the flag, clears it and starts a single action. Later
        // ticks find the flag down and must not start a second one.
        frames(1);
        EXPECT_FALSE(IsScaleWithAnimation);
        EXPECT_EQ(layer->anchorPoint(), (tw::Vec2{0.5f, 1.0f}));
        EXPECT_EQ(layer->numberOfRunningActions(), 1u);
        frames(15);  // a quarter of a second in
        // A target of 1.0 equals the starting scale, so there is no halfway point to check. For
        // 0.91 the layer must by now have moved less than the full 0.09.
        if (c.target != 1.0f) {
            EXPECT_LT(std::fabs(layer->scaleY() - 1.0f), std::fabs(c.target - 1.0f)) << c.pixels;
            EXPECT_NE(layer->scaleY(), c.target) << c.pixels;
        }
        // With the 15 frames above this makes 30 after the starting frame, which is half a second
        // at 1/60 s each. The action must then have ended and been removed.
        frames(15);
        EXPECT_FLOAT_EQ(layer->scaleY(), c.target) << c.pixels;
        EXPECT_FLOAT_EQ(layer->scaleX(), 1.0f);
        EXPECT_EQ(layer->numberOfRunningActions(), 0u);
    }
    // No request pending: nothing runs.
    frames(10);
    EXPECT_EQ(layer->numberOfRunningActions(), 0u);
}

// Both sounds loop, so they are still playing when the game goes to the background. The events are
// taken before each check, so a pause line cannot come from an earlier step.
TEST_F(ShellTest, BackgroundPausesLoopMusicAndEffectsAndForegroundResumesThem) {
    launch();
    auto& audio = tw::AudioPlayer::instance();
    audio.playMusic("BGM.mp3", true);
    audio.playEffect("other button.mp3", true);
    takeEvents();
    app_->applicationDidEnterBackground();
    EXPECT_FALSE(tw::Director::instance().isAnimating());
    EXPECT_FALSE(audio.isMusicPlaying());
    auto events = takeEvents();
    EXPECT_TRUE(has(events, "sound:pause_music"));
    EXPECT_TRUE(has(events, "sound:pause_all_effects"));

    app_->applicationWillEnterForeground();
    EXPECT_TRUE(tw::Director::instance().isAnimating());
    EXPECT_TRUE(audio.isMusicPlaying());
    events = takeEvents();
    EXPECT_TRUE(has(events, "sound:resume_music"));
    EXPECT_TRUE(has(events, "sound:resume_all_effects"));
}

// Counts the notifications it hears.
struct Listener : tw::Ref {
    int heard = 0;
    void hear(tw::Ref*) { ++heard; }
};

// A surface created while the game is running must not launch it again: the scene and the globals
// stay, and observers hear of it exactly once.
TEST_F(ShellTest, SurfaceCreatedAgainRestoresDrawingAndPostsComingToForeground) {
    launch();
    frames(1);
    tw::Scene* before = tw::Director::instance().runningScene();
    // Launch sets this global to 1, so the value 3 would be lost if the surface hook started the
    // game over.
    const int character = all_character = 3;
    auto* listener = new Listener();
    tw::NotificationCenter::instance().addObserver(listener, tw::callObjectSelector(&Listener::hear),
                                                 kComeToForegroundNotification);
    // Through the hook the hosts call, as the driver's "host surface" does.
    EXPECT_TRUE(tw::HostHooks::instance().surfaceCreated(640, 960));
    EXPECT_EQ(listener->heard, 1);
    EXPECT_EQ(tw::Director::instance().runningScene(), before);
    EXPECT_EQ(all_character, character);
    frames(1);
    EXPECT_EQ(tw::Director::instance().runningScene(), before);
    // Unregister before the release, so the centre has no entry for the listener once the test's
    // own reference is gone.
    tw::NotificationCenter::instance().removeAllObservers(listener);
    listener->release();
}

TEST_F(ShellTest, FirstSurfaceOfTheProcessLaunchesTheGameItself) {
    // SetUp already gave the earlier director a frame size, so it has to be replaced for this
    // surface to count as the first.
    tw::Director::reset();  // a director that has never been given a view
    ASSERT_FALSE(tw::Director::instance().hasView());
    app_ = createGameApplication();  // the host made it; the entry point uses it
    rendererInit(1080, 1920);
    // launch() is not used here, so the test does the drain that normally follows run().
    tw::AutoreleasePool::instance().drain();
    EXPECT_EQ(tw::Director::instance().frameSize().width, 1080);
    EXPECT_EQ(tw::Director::instance().frameSize().height, 1920);
    // The window is 320 x 480 points on a 16:9 phone too; only the crop differs.
    EXPECT_EQ(tw::Director::instance().winSize().width, 320);
    EXPECT_EQ(tw::Director::instance().winSize().height, 480);
    ASSERT_NE(runningLayer(), nullptr);
    EXPECT_EQ(*tw::StateRegistry::instance().className(runningLayer()), "SplashActivity");
}

}  // namespace
}  // namespace shell::test
