/*
 * Feeds scripted touches to an XTLayer and checks which gestures come out and at which frame. The
 * fixture sends touches through the director's dispatcher and then steps frames, so time is
 * counted in sixtieths of a second. Recorder overrides the layer's hooks and logs the calls,
 * stamped from a frame counter it shares with the fixture. Swipes and long taps are reported at
 * the release, taps and double taps by a timer some frames later.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kit/ui/XTLayer.h"
#include "engine/app/Director.h"
#include "engine/base/Clock.h"
#include "engine/input/TouchDispatcher.h"
#include "support/EngineFixture.h"

namespace {

using tw::TouchPhase;

// Writes every call it hears as one line, with the frame it came in.
class Recorder : public XTLayer {
public:
    static Recorder* create() {
        auto* r = new Recorder();
        r->autorelease();
        return r;
    }
    void xtTouchesBegan(tw::Point p) override { note("began", p); }
    void xtTouchesMoved(tw::Point p) override { note("moved", p); }
    void xtTouchesEnded(tw::Point p) override { note("ended", p); }
    // Only the size of the set is kept, which is how a test sees a second finger.
    void xtTouchesBegan(const tw::TouchSet& s, tw::TouchEvent*) override { setSizes.push_back(s.size()); }
    void xtTouchesEnded(const tw::TouchSet& s, tw::TouchEvent*) override { setSizes.push_back(s.size()); }
    void xtTapGesture(tw::Point p) override { note("tap", p); }
    void xtDoubleTapGesture(tw::Point p) override { note("double", p); }
    void xtLongTapGesture(tw::Point p) override { note("long", p); }
    void xtSwipeGesture(XTTouchDirection d, float distance, float speed) override {
        // Indexed by the direction's value, so the order must match XTTouchDirection.
        static const char* names[] = {"right", "left", "down", "up"};
        lastDistance = distance;
        lastSpeed = speed;
        log.push_back(std::string("swipe ") + names[d] + " @" + std::to_string(*frame));
    }
    void note(const char* what, tw::Point p) {
        log.push_back(std::string(what) + " @" + std::to_string(*frame));
        lastPoint = p;
    }
    std::vector<std::string> log;
    std::vector<size_t> setSizes;
    tw::Point lastPoint;
    float lastDistance = 0, lastSpeed = 0;
    const int* frame = nullptr;
};

class XTLayerTest : public tw::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        layer = Recorder::create();
        // Must be set before the first touch, as each logged call reads through it.
        layer->frame = &frame;
        layer->setTouchEnabled(true);
        scene()->addChild(layer);
    }
    // Sends finger 1 straight to the dispatcher without a frame passing, so the answering call
    // bears the current frame number.
    void touch(TouchPhase phase, float x, float y) {
        tw::Director::instance().touchDispatcher().handleTouchesInPoints(phase, {1}, {{x, y}});
    }
    // A call made during a frame is stamped with that frame's number.
    void wait(int n) {
        for (int i = 0; i < n; ++i) {
            ++frame;
            frames(1);
        }
    }
public:
    // A script: d = down, m = move, u = up at (x, y), then `after` frames pass.
    struct Step {
        char op;
        float x, y;
        int after;
    };

protected:
    // The wait follows the touch, so an event falls on the sum of the earlier waits: after a press
    // with 9, the release is on frame 9, or 150 ms.
    void play(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            touch(s.op == 'd' ? TouchPhase::Began : s.op == 'm' ? TouchPhase::Moved : TouchPhase::Ended, s.x, s.y);
            wait(s.after);
        }
    }
    Recorder* layer = nullptr;
    int frame = 0;
};

struct GestureCase {
    const char* name;
    std::vector<XTLayerTest::Step> steps;
    std::vector<std::string> gestures;  // the log without began/moved/ended lines
};

// The tap timer runs 15 frames from the first release, then the count decides: one is a tap, two a
// double tap, three nothing. Releases at frames 6 and 18 give a double tap at 21; releases at 6
// and 24 give taps at 21 and 39.
TEST_F(XTLayerTest, GesturesFromTimedTouches) {
    // A sideways swipe needs 96 points, 30 % of 320, so 100 passes and 95 does not. The longer
    // axis sets the direction, and equal axes give none. Without an m step the touch counts as
    // unmoved, so even a distant release can end as a tap.
    const GestureCase cases[] = {
        {"a still touch is a tap a quarter second after release",
         {{'d', 100, 100, 9}, {'u', 100, 100, 40}}, {"tap @24"}},
        {"a wobble is no tap", {{'d', 100, 100, 4}, {'m', 105, 100, 5}, {'u', 105, 100, 40}}, {}},
        {"two wobbles in quick succession are a double tap",
         {{'d', 100, 100, 2}, {'m', 105, 100, 2}, {'u', 105, 100, 3}, {'d', 100, 100, 2}, {'m', 104, 100, 2},
          {'u', 104, 100, 40}},
         {"double @19"}},
        {"second release 0.2 s after the first: double tap",
         {{'d', 100, 100, 6}, {'u', 100, 100, 6}, {'d', 100, 100, 6}, {'u', 100, 100, 40}}, {"double @21"}},
        {"second release 0.3 s after the first: a tap, then a new count",
         {{'d', 100, 100, 6}, {'u', 100, 100, 12}, {'d', 100, 100, 6}, {'u', 100, 100, 40}}, {"tap @21", "tap @39"}},
        {"three quick touches: nothing",
         {{'d', 10, 10, 2}, {'u', 10, 10, 2}, {'d', 10, 10, 2}, {'u', 10, 10, 2}, {'d', 10, 10, 2},
          {'u', 10, 10, 40}},
         {}},
        {"held 2.5 s: a long tap at release and no tap", {{'d', 50, 50, 150}, {'u', 50, 50, 40}}, {"long @150"}},
        {"100 points right in 300 ms: swipe right", {{'d', 100, 200, 9}, {'m', 150, 200, 9}, {'u', 200, 200, 40}},
         {"swipe right @18"}},
        {"100 points left in 300 ms: swipe left", {{'d', 200, 200, 18}, {'u', 100, 200, 40}}, {"swipe left @18"}},
        {"the same in 600 ms: no swipe and, having moved, no tap",
         {{'d', 100, 200, 18}, {'m', 150, 200, 18}, {'u', 200, 200, 40}}, {}},
        {"90 right and 150 up: upward swipe", {{'d', 100, 100, 18}, {'u', 190, 250, 40}}, {"swipe up @18"}},
        {"150 down: downward swipe", {{'d', 100, 300, 6}, {'u', 100, 150, 40}}, {"swipe down @6"}},
        {"95 points is short of 30 % of 320", {{'d', 100, 100, 6}, {'u', 195, 100, 40}}, {"tap @21"}},
        {"an exact diagonal is never a swipe", {{'d', 0, 0, 6}, {'u', 200, 200, 40}}, {"tap @21"}},
        {"a long diagonal drag is a long tap", {{'d', 0, 0, 130}, {'u', 200, 200, 40}}, {"long @130"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        layer->log.clear();
        layer->tapCount = 0;
        frame = 0;
        play(c.steps);
        std::vector<std::string> gestures;
        // rfind from position 0 gives 0 just when the line starts with that word, so a line is
        // kept if all three results are nonzero.
        for (auto& l : layer->log)
            if (l.rfind("began", 0) && l.rfind("moved", 0) && l.rfind("ended", 0)) gestures.push_back(l);
        EXPECT_EQ(gestures, c.gestures);
        // The 40 frames that end each script outlast the tap timer, so the count is back at zero
        // for the next case.
        EXPECT_EQ(layer->tapCount, 0);
    }
}

TEST_F(XTLayerTest, SwipeDistanceAndSpeed) {
    play({{'d', 100, 200, 18}, {'u', 220, 200, 1}});
    EXPECT_FLOAT_EQ(layer->lastDistance, 120);
    // Points per millisecond: 120 points in 18 frames, or 300 ms, make 0.4.
    EXPECT_FLOAT_EQ(layer->lastSpeed, static_cast<float>(120.0 / 300));
    EXPECT_EQ(layer->swipeDirection, XTLayer::SwipeRight);
    // Released in the same frame it began: no time has passed, so the speed is infinite.
    play({{'d', 100, 200, 0}, {'u', 100, 20, 1}});
    EXPECT_EQ(layer->swipeDirection, XTLayer::SwipeDown);
    EXPECT_TRUE(std::isinf(layer->lastSpeed));
}

TEST_F(XTLayerTest, PlainCallsComeAtOnceInLayerSpace) {
    // Screen (110, 220) becomes ((110 - 10) / 2, (220 - 20) / 2) = (50, 100) in the layer, and the
    // release at (30, 40) becomes (10, 10).
    layer->setPosition(10, 20);
    layer->setAnchorPoint({0, 0});
    layer->setScale(2);
    play({{'d', 110, 220, 0}});
    EXPECT_EQ(layer->log, (std::vector<std::string>{"began @0"}));
    EXPECT_FLOAT_EQ(layer->lastPoint.x, 50);
    EXPECT_FLOAT_EQ(layer->lastPoint.y, 100);
    EXPECT_FLOAT_EQ(layer->touchStartPoint.x, 50);
    play({{'u', 30, 40, 1}});
    EXPECT_FLOAT_EQ(layer->touchEndPoint.x, 10);
    EXPECT_FLOAT_EQ(layer->touchEndPoint.y, 10);
    EXPECT_EQ(layer->setSizes, (std::vector<size_t>{1, 1}));
}

TEST_F(XTLayerTest, OnlyTheFirstFingerCounts) {
    auto& d = tw::Director::instance().touchDispatcher();
    d.handleTouchesInPoints(TouchPhase::Began, {1, 2}, {{10, 10}, {300, 400}});
    EXPECT_EQ(layer->setSizes.back(), 2u);
    EXPECT_FLOAT_EQ(layer->touchStartPoint.x, 10);
    wait(6);
    // The second finger travels 390 points down, but the first stays put, so a tap follows 15
    // frames after the release at frame 6.
    d.handleTouchesInPoints(TouchPhase::Ended, {1, 2}, {{10, 10}, {300, 10}});
    wait(20);
    EXPECT_EQ(layer->log.back(), "tap @21");
}

TEST_F(XTLayerTest, TheClockWrapsInThirtyTwoBits) {
    // 2^31 ms lies 100 ms into this touch.
    tw::Clock::reset(2147483.548);
    // The reading turns negative halfway through the 200 ms touch, yet the duration taken from it
    // must still be 200.
    int32_t before = XTLayer::millisecondNow();
    play({{'d', 0, 0, 12}, {'u', 0, 200, 1}});
    EXPECT_LT(XTLayer::millisecondNow(), before);  // the reading wrapped
    // Second in the log because the swipe is reported before the ended call.
    EXPECT_EQ(layer->log[1], "swipe up @12");
    EXPECT_FLOAT_EQ(layer->lastSpeed, static_cast<float>(200.0 / 200));
}

TEST_F(XTLayerTest, CancelChangesNothingAndAReplacedLayerNeverTaps) {
    play({{'d', 100, 100, 3}, {'m', 120, 100, 3}});
    tw::Director::instance().touchDispatcher().handleTouchesInPoints(TouchPhase::Cancelled, {1}, {{120, 100}});
    EXPECT_TRUE(layer->touchMoved);

    layer->log.clear();
    play({{'d', 100, 100, 3}, {'u', 100, 100, 3}});
    EXPECT_EQ(layer->tapCount, 1);
    // Keeps the layer alive after the scene lets go, so the log can be read: it must hold just
    // began and ended.
    layer->retain();
    layer->removeFromParent();  // cleaned up: the pending tap goes with its schedules
    wait(30);
    EXPECT_EQ(layer->log.size(), 2u);
    layer->release();
}

}  // namespace
