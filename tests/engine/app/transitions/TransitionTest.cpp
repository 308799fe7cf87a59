#include <cmath>

#include "engine/app/transitions/MoveTransitions.h"
#include "engine/app/transitions/TransitionKinds.h"
#include "engine/base/Log.h"
#include "engine/render/RenderTestSupport.h"
#include "engine/scene/RenderTexture.h"
#include "engine/app/transitions/TransitionTestSupport.h"

namespace tw::test {
namespace {

constexpr float kDuration = 0.6f;  // 36 frames
constexpr Color4B kOld{255, 0, 0, 255};
constexpr Color4B kNew{0, 0, 255, 255};

class TransitionTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        out_ = std::make_shared<Probe>();
        in_ = std::make_shared<Probe>();
        Director::instance().replaceScene(probeScene(out_, kOld));
        frames(1);
    }
    // Starts kind k: after this the transition is on stage, nothing of it has elapsed.
    TransitionScene* start(int kind, float duration = kDuration) {
        TransitionScene* t = createTransition(kind, duration, probeScene(in_, kNew));
        EXPECT_NE(t, nullptr) << kind;
        Director::instance().replaceScene(t);
        frames(1);
        return t;
    }
    TransitionScene* running() { return dynamic_cast<TransitionScene*>(Director::instance().runningScene()); }
    uint32_t at(int x, int y) { return pixelOf(frame(), x, y); }

    std::shared_ptr<Probe> out_, in_;
};

bool isOld(uint32_t p) { return chan(p, 16) > 200 && chan(p, 0) < 50; }
bool isNew(uint32_t p) { return chan(p, 0) > 200 && chan(p, 16) < 50; }

// Every kind: both scenes on stage and nobody hearing touches from the first frame to the
// last, the new scene ticking from the start, then the hand-over with the old scene gone.
TEST_F(TransitionTest, EveryKindHoldsTouchesRunsTheNewSceneAndHandsOverOnTime) {
    Director::instance().setFrameSize({320, 480});  // the pictures are not looked at here
    for (int kind = 0; kind < kTransitionKindCount; ++kind) {
        SCOPED_TRACE(transitionKindName(kind));
        SetUp();
        Director::instance().setFrameSize({320, 480});
        TransitionScene* t = start(kind);
        ASSERT_EQ(running(), t);
        EXPECT_EQ(t->kind(), kind);
        EXPECT_FLOAT_EQ(t->duration(), kDuration);
        struct Moment {
            int frames;
            float elapsed;
        };
        for (Moment m : {Moment{0, 0.0f}, Moment{18, 0.3f}, Moment{17, 0.5833333f}}) {
            frames(m.frames);
            ASSERT_EQ(running(), t);
            EXPECT_NEAR(t->elapsed(), m.elapsed, 1e-4);
            EXPECT_TRUE(in_->alive && out_->alive);
            const int touchesBefore = in_->touches + out_->touches;
            tapAt({160, 240});
            EXPECT_EQ(in_->touches + out_->touches, touchesBefore) << "a touch got through at " << m.elapsed;
        }
        EXPECT_GE(in_->ticks, 35);
        frames(1);  // the 36th frame of the transition ends it
        ASSERT_NE(Director::instance().runningScene(), nullptr);
        EXPECT_EQ(running(), nullptr) << "still in transition after its duration";
        EXPECT_FALSE(out_->alive) << "the old scene was not released";
        tapAt({160, 240});
        EXPECT_EQ(in_->touches, 1);
        EXPECT_EQ(out_->touches, 0);
        TearDown();
    }
    SetUp();
}

// The back key's path: a scene asked for mid-transition ends it at once, both of its
// scenes leave the stage and are released, and touches flow again.
TEST_F(TransitionTest, AReplacementMidwayEndsTheTransitionCleanly) {
    for (bool replacementIsTransition : {false, true}) {
        SCOPED_TRACE(replacementIsTransition);
        SetUp();
        start(static_cast<int>(TransitionKind::TileWaveToBottomLeft));
        frames(18);
        auto third = std::make_shared<Probe>();
        Scene* next = probeScene(third, {0, 255, 0, 255});
        Director::instance().replaceScene(
            replacementIsTransition ? createTransition(static_cast<int>(TransitionKind::Dissolve), 0.2f, next) : next);
        frames(1);
        if (replacementIsTransition) frames(13);
        EXPECT_FALSE(in_->alive);
        EXPECT_FALSE(out_->alive);
        const int ticks = third->ticks;
        frames(2);
        EXPECT_EQ(third->ticks, ticks + 2);
        EXPECT_TRUE(Director::instance().touchDispatcher().isDispatchEnabled());
        tapAt({160, 240});
        EXPECT_EQ(third->touches, 1);
        const uint32_t shown = at(320, 480);
        EXPECT_TRUE(chan(shown, 8) > 200 && chan(shown, 16) < 50 && chan(shown, 0) < 50) << std::hex << shown;
        TearDown();
    }
    SetUp();
}

TEST_F(TransitionTest, KindsOutsideTheTableMakeNoTransition) {
    for (int kind : {-1, 34, 1000}) {
        LogCapture log;
        EXPECT_EQ(createTransition(kind, 0.3f, Scene::create()), nullptr);
        EXPECT_TRUE(log.contains("kind " + std::to_string(kind))) << kind;
    }
    EXPECT_EQ(createTransition(0, 0.3f, nullptr), nullptr);
}

TEST_F(TransitionTest, DissolveAtHalfIsAnEvenMix) {
    start(static_cast<int>(TransitionKind::Dissolve));
    frames(18);
    const uint32_t p = at(320, 480);
    EXPECT_NEAR(int(chan(p, 16)), 127, 2);
    EXPECT_NEAR(int(chan(p, 0)), 128, 2);
    EXPECT_EQ(chan(p, 24), 255u);
}

// Kinds keep the picture of a scene they drew while its drawing stays the same; with the
// director skipping unchanged frames as the hosts have it, a picture still follows a node
// that moves in the incoming scene and a render texture drawn into in the outgoing one.
TEST_F(TransitionTest, KeptPicturesOfScenesFollowWhatTheyShow) {
    Director::instance().setSkipsUnchangedFrames(true);
    auto green = [](uint32_t p) { return chan(p, 8) > 100 && chan(p, 16) < 50; };
    {
        Scene* in = probeScene(in_, kNew);
        ColorLayer* square = ColorLayer::create({0, 255, 0, 255}, 40, 40);
        in->addChild(square);
        Director::instance().replaceScene(createTransition(int(TransitionKind::Dissolve), kDuration, in));
        frames(19);
        EXPECT_TRUE(chan(at(40, 920), 8) > 100) << std::hex << at(40, 920);
        square->setPosition(200, 0);
        frames(1);
        EXPECT_LT(chan(at(40, 920), 8), 20u) << std::hex << at(40, 920);
        EXPECT_GT(chan(at(440, 920), 8), 100u) << std::hex << at(440, 920);
    }
    SetUp();
    Director::instance().setSkipsUnchangedFrames(true);
    {
        Scene* out = probeScene(out_, kOld);
        RenderTexture* rt = RenderTexture::create(320, 480);
        rt->setPosition(160, 240);
        out->addChild(rt);
        Director::instance().replaceScene(out);
        frames(1);
        // The wave starts at the top right: the bottom left shows the old scene throughout.
        Director::instance().replaceScene(createTransition(int(TransitionKind::TileWaveToBottomLeft), kDuration,
                                                           probeScene(in_, kNew)));
        frames(3);
        EXPECT_TRUE(isOld(at(20, 940))) << std::hex << at(20, 940);
        rt->clear(0, 1, 0, 1);
        frames(1);
        EXPECT_TRUE(green(at(20, 940))) << std::hex << at(20, 940);
    }
}

TEST_F(TransitionTest, FadeThroughBlackIsBlackAtHalf) {
    start(static_cast<int>(TransitionKind::FadeThroughBlack));
    frames(9);  // a quarter: the old scene half dark
    EXPECT_NEAR(int(chan(at(320, 480), 16)), 127, 2);
    frames(9);
    EXPECT_EQ(at(320, 480) & 0xffffffu, 0u);
    frames(9);  // three quarters: the new scene half lit
    EXPECT_NEAR(int(chan(at(320, 480), 0)), 128, 2);
}

// At half time the corner the wave starts from is uncovered, the far one still whole,
// and the middle of the wave is on its way.
TEST_F(TransitionTest, TileWavesGoFromTheirStartingSide) {
    struct Case {
        TransitionKind kind;
        Vec2 gone, whole;  // frame pixels
    };
    const Case cases[] = {
        {TransitionKind::TileWaveToBottomLeft, {620, 20}, {20, 940}},
        {TransitionKind::TileWaveToTopRight, {20, 940}, {620, 20}},
        {TransitionKind::TileWaveDown, {320, 15}, {320, 945}},
        {TransitionKind::TileWaveUp, {320, 945}, {320, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        SetUp();
        start(static_cast<int>(c.kind));
        frames(18);
        EXPECT_TRUE(isNew(at(int(c.gone.x), int(c.gone.y))));
        EXPECT_TRUE(isOld(at(int(c.whole.x), int(c.whole.y))));
        TearDown();
    }
    SetUp();
}

TEST_F(TransitionTest, PushesMoveBothScenesByTheElapsedShare) {
    struct Case {
        TransitionKind kind;
        Vec2 oldPixel, newPixel;  // either side of the seam at half time
    };
    const Case cases[] = {
        {TransitionKind::PushFromRight, {319, 480}, {320, 480}},
        {TransitionKind::PushFromLeft, {320, 480}, {319, 480}},
        {TransitionKind::PushFromTop, {320, 480}, {320, 479}},
        {TransitionKind::PushFromBottom, {320, 479}, {320, 480}},
        {TransitionKind::CoverFromRight, {319, 480}, {320, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        SetUp();
        start(static_cast<int>(c.kind));
        frames(18);
        EXPECT_TRUE(isOld(at(int(c.oldPixel.x), int(c.oldPixel.y))));
        EXPECT_TRUE(isNew(at(int(c.newPixel.x), int(c.newPixel.y))));
        TearDown();
    }
    SetUp();
    // A quarter of the way the pushed scene has moved a quarter of the window.
    auto* push = dynamic_cast<TransitionPush*>(start(static_cast<int>(TransitionKind::PushFromRight)));
    ASSERT_NE(push, nullptr);
    frames(9);
    EXPECT_NEAR(push->outOffset(push->progress()).x, -80, 1e-3);
    EXPECT_TRUE(isOld(at(479, 100)));
    EXPECT_TRUE(isNew(at(481, 100)));
}

// The clock hand at a quarter and at three quarters: what it has passed shows the new
// scene, what it has not the old one.
TEST_F(TransitionTest, ClockWipesSweepFromTwelveInTheirDirection) {
    auto pointAt = [](float degreesClockwise) {
        const float a = degreesClockwise * 3.14159265f / 180;
        return Vec2{320 + 200 * std::sin(a), 480 - 200 * std::cos(a)};
    };
    struct Case {
        TransitionKind kind;
        int frames;
        float shown, hidden;  // clock angles
    };
    const Case cases[] = {
        {TransitionKind::ClockWipeClockwise, 9, 80, 100},
        {TransitionKind::ClockWipeClockwise, 27, 260, 280},
        {TransitionKind::ClockWipeCounterClockwise, 9, 280, 260},
        {TransitionKind::ClockWipeCounterClockwise, 27, 100, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind) * 100 + c.frames);
        SetUp();
        start(static_cast<int>(c.kind));
        frames(c.frames);
        const Vec2 s = pointAt(c.shown), h = pointAt(c.hidden);
        EXPECT_TRUE(isNew(at(int(s.x), int(s.y))));
        EXPECT_TRUE(isOld(at(int(h.x), int(h.y))));
        TearDown();
    }
    SetUp();
}

}  // namespace
}  // namespace tw::test
