/*
 * Runs actions on live nodes, steps the engine a counted number of frames and compares the node's
 * position, scale, rotation, opacity and visibility with expected values. These come from tables
 * or from curve formulas written out below, with 60 frames to the second. The fixture's node()
 * puts a plain node in the running scene; a test starts an action on it, advances with frames() or
 * seconds(), then reads the node back. Sequences and spawns are checked mostly by the duration of
 * the action they build, without running it. Callback actions report to a Receiver, which keeps
 * what it was handed for comparison.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "kit/effects/ZorActionEffects.h"
#include "kit/actions/ZorCallFunc.h"
#include "kit/actions/ZorCallFuncN.h"
#include "kit/actions/ZorCallFuncND.h"
#include "kit/actions/ZorCallFuncO.h"
#include "kit/actions/ZorDelayTime.h"
#include "kit/actions/ZorEaseBackIn.h"
#include "kit/actions/ZorEaseBackInOut.h"
#include "kit/actions/ZorEaseBackOut.h"
#include "kit/actions/ZorEaseBounce.h"
#include "kit/actions/ZorEaseBounceOut.h"
#include "kit/actions/ZorEaseElastic.h"
#include "kit/actions/ZorEaseElasticOut.h"
#include "kit/actions/ZorEaseIn.h"
#include "kit/actions/ZorEaseInOut.h"
#include "kit/actions/ZorEaseOut.h"
#include "kit/actions/ZorFadeTo.h"
#include "kit/actions/ZorHide.h"
#include "kit/actions/ZorJumpBy.h"
#include "kit/actions/ZorMoveBy.h"
#include "kit/actions/ZorMoveTo.h"
#include "kit/actions/ZorRepeat.h"
#include "kit/actions/ZorRepeatForever.h"
#include "kit/actions/ZorRotateBy.h"
#include "kit/actions/ZorRotateTo.h"
#include "kit/actions/ZorScaleTo.h"
#include "kit/actions/ZorSequence.h"
#include "kit/actions/ZorSpawn.h"
#include "engine/app/Director.h"
#include "support/EngineFixture.h"

namespace {

using tw::test::EngineTest;

// The window in points. Enter and exit effects move a node by exactly one W or H, so the position
// tables below depend on these two numbers.
constexpr float W = 320, H = 480;
// The mean of the two axis factors: 320 / 768 = 0.41667 and 480 / 1024 = 0.46875 give S = 0.44271.
// Scale effects end here, not at 1.
const float S = (W / 768 + H / 1024) / 2;
// Multiplies in double and rounds to float once. A product taken in float could differ in the last
// bit, which the exact comparisons further down would report.
float scaled(double f) { return static_cast<float>(f * static_cast<double>(S)); }

// The default position (100, 200) is the starting point that the effect tables are written for;
// changing it means changing their samples too.
class KitActionTest : public EngineTest {
protected:
    // The scene's reference is what keeps the node. One that is merely created goes away when the
    // pool is drained during the next frame.
    tw::Node* node(float x = 100, float y = 200) {
        tw::Node* n = tw::Node::create();
        n->setPosition(x, y);
        scene()->addChild(n);
        return n;
    }
};

// One sample: after `frame` frames the node is at (x, y) with scale (sx, sy).
struct Sample {
    // Counted from the start of the effect, not from the sample before, so the samples of a case
    // must be listed in rising order.
    int frame;
    float x, y, sx, sy;
};
// One call of ZorEntryAction and the states it must pass through. Fields that the chosen form does
// not pass, such as delay in form 3, have no influence on the run.
struct EffectCase {
    const char* name;
    int form;  // 4 = (duration, delay, effect), 3 = (duration, effect), 2 = (effect)
    float duration, delay;
    int effect;
    std::vector<Sample> samples;
    // Must not be smaller than the frame of the last sample, because the loop runs the difference
    // between the two.
    int doneFrame;  // no action left after this many frames
};

// Each effect is sampled where one of its legs ends, because there the expected value does not
// depend on the easing in between.
TEST_F(KitActionTest, EntryEffectsAtTheirKeyTimes) {
    // Shake offsets scale by axis and not by the mean S: its fifth step lies 3 * 0.41667 = 1.25
    // points right and 3 * 0.46875 = 1.40625 points up.
    const float w = W / 768, h = H / 1024;
    // Frame numbers are seconds times 60. For the delayed pulse, 0.5 s of waiting ends at frame
    // 30, 0.2 s of shrinking at 42 and 0.2 s of growing at 54. The squash has three legs of 0.1 s,
    // ending at 6, 12 and 18; had its delay counted, each would come 6 frames later.
    const EffectCase cases[] = {
        {"squash ignores its delay and ends at the mean scale", 4, 0.1f, 0.1f, ActionEffectSquash,
         {{0, 100, 200, 1, 1}, {6, 100, 200, scaled(0.9), S}, {12, 100, 200, S, scaled(0.9)}, {18, 100, 200, S, S}},
         18},
        {"pulse waits, then shrinks and grows back", 4, 0.2f, 0.5f, ActionEffectPulse,
         {{30, 100, 200, 1, 1}, {42, 100, 200, scaled(0.8), scaled(0.8)}, {54, 100, 200, S, S}}, 54},
        {"pulse without duration snaps", 2, 0, 0, ActionEffectPulse, {{1, 100, 200, S, S}}, 1},
        {"enter from top waits one window higher", 4, 1.0f, 2.0f, ActionEffectEnterFromTop,
         {{0, 100, 200 + H, 1, 1}, {120, 100, 200 + H, 1, 1}, {180, 100, 200, 1, 1}}, 180},
        {"enter from bottom", 3, 0.5f, 0, ActionEffectEnterFromBottom,
         {{0, 100, 200 - H, 1, 1}, {30, 100, 200, 1, 1}}, 30},
        {"enter from left", 3, 0.5f, 0, ActionEffectEnterFromLeft, {{0, 100 - W, 200, 1, 1}, {30, 100, 200, 1, 1}}, 30},
        {"enter from right", 3, 0.5f, 0, ActionEffectEnterFromRight,
         {{0, 100 + W, 200, 1, 1}, {30, 100, 200, 1, 1}}, 30},
        {"exit to top", 3, 0.5f, 0, ActionEffectExitToTop, {{0, 100, 200, 1, 1}, {30, 100, 200 + H, 1, 1}}, 30},
        {"exit to bottom", 3, 0.5f, 0, ActionEffectExitToBottom, {{30, 100, 200 - H, 1, 1}}, 30},
        {"exit to left", 3, 0.5f, 0, ActionEffectExitToLeft, {{30, 100 - W, 200, 1, 1}}, 30},
        {"exit to right", 4, 0.5f, 0.5f, ActionEffectExitToRight, {{30, 100, 200, 1, 1}, {60, 100 + W, 200, 1, 1}}, 60},
        {"shake ignores its duration and comes home", 4, 5.0f, 0.2f, ActionEffectShake,
         {{12, 100, 200, 1, 1},
          {21, 100 + 3 * w, 200 + 3 * h, 1, 1},  // 0.2 + 5 x 0.03 s: the fifth step's target
          {30, 100 - 5 * w, 200, 1, 1},          // 0.2 + 10 x 0.03 s: the tenth
          {41, 100, 200, 1, 1}},                 // 0.2 + 16 x 0.03 = 0.68 s
         41},
        {"values above ten do nothing", 4, 0.5f, 0.5f, 11, {{0, 100, 200, 1, 1}}, 0},
        {"nor does a negative value", 2, 0, 0, -1, {{0, 100, 200, 1, 1}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tw::Node* n = node();
        // Picks the overload by the number of arguments, so the short forms are tested with
        // whatever they fill in themselves.
        if (c.form == 4) ZorActionEffects::ZorEntryAction(n, c.duration, c.delay, c.effect);
        else if (c.form == 3) ZorActionEffects::ZorEntryAction(n, c.duration, c.effect);
        else ZorActionEffects::ZorEntryAction(n, c.effect);
        // Frames already run for this node. The delayed pulse therefore advances by 30, 12 and 12
        // to reach 30, 42 and 54.
        int at = 0;
        for (const Sample& s : c.samples) {
            // A sample at frame 0 runs nothing and so sees what the call did at once. The enter
            // effects must have moved the node outside by then, or it would flash at its target
            // first.
            frames(s.frame - at);
            at = s.frame;
            SCOPED_TRACE(s.frame);
            EXPECT_NEAR(n->position().x, s.x, 1e-3);
            EXPECT_NEAR(n->position().y, s.y, 1e-3);
            // Scales lie between about 0.35 and 1, so they get a much tighter tolerance than
            // positions, which run into the hundreds.
            EXPECT_NEAR(n->scaleX(), s.sx, 1e-6);
            EXPECT_NEAR(n->scaleY(), s.sy, 1e-6);
        }
        // In the present table this adds no frames, since each last sample is also the end. It
        // still lets a case end later than its last sample.
        frames(c.doneFrame - at);
        EXPECT_EQ(n->numberOfRunningActions(), 0u);
        n->removeFromParent();
    }
}

// Compares with EXPECT_EQ where the table above allows 1e-6, so a change in the order of rounding
// shows here first.
TEST_F(KitActionTest, EndScalesAreExactlyTheDoubleRoundedFactors) {
    tw::Node* squash = node();
    tw::Node* pulse = node();
    squash->setScale(2.5f);  // snapped to the mean scale, whatever it was
    ZorActionEffects::ZorEntryAction(squash, 0.1f, ActionEffectSquash);
    // The constant is named through the class here and without it on the line before; both
    // spellings have to keep compiling.
    ZorActionEffects::ZorEntryAction(pulse, 0.1f, ZorActionEffects::ActionEffectPulse);
    // 0.1 s is 6 frames: the end of the squash's first leg and of the pulse's shrinking.
    frames(6);
    EXPECT_EQ(squash->scaleX(), scaled(0.9));
    EXPECT_EQ(pulse->scaleX(), scaled(0.8));
    // Frame 18 in total, the end of the squash's third and last leg.
    frames(12);
    EXPECT_EQ(squash->scaleX(), S);
    EXPECT_EQ(squash->scaleY(), S);
}

// The overshoot lies between the two ends of the move, so the key-time table cannot see it; this
// test looks at each frame in turn.
TEST_F(KitActionTest, EnterFromTopOvershootsOnTheWayIn) {
    tw::Node* n = node();
    ZorActionEffects::ZorEntryAction(n, 1.0f, ActionEffectEnterFromTop);
    // The node already stands at 200 + 480 = 680 here, so the minimum starts from the far end and
    // can only fall.
    float lowest = n->position().y;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        lowest = std::min(lowest, n->position().y);
    }
    EXPECT_LT(lowest, 200 - 1);  // back-out: past the target, then back
    EXPECT_FLOAT_EQ(n->position().y, 200);
}

// Both wrappers add their angle to the current rotation: 90 - 360 = -270. A turn to an absolute
// angle would have left the first node at -360 instead.
TEST_F(KitActionTest, RotateToTurnsByItsAngle) {
    tw::Node* a = node();
    tw::Node* b = node();
    a->setRotation(90);
    b->setRotation(90);
    a->runAction(ZorRotateTo::applyRotate(0.2f, -360));
    b->runAction(ZorRotateBy::applyRotate(0.2f, -360));
    frames(12);
    EXPECT_FLOAT_EQ(a->rotation(), -270);
    EXPECT_FLOAT_EQ(b->rotation(), -270);
}

// The curves sampled half-way through a one-second move of 100 points, against the
// published equations.
TEST_F(KitActionTest, EasesFollowTheirCurves) {
    const double pi = std::numbers::pi;
    // Passes 1 before coming back: at t = 0.5 it gives 0.25 * 0.35079 + 1 = 1.0877, so the node is
    // at 108.77 on its way to 100.
    auto backOut = [](double t) {
        const double s = 1.70158;
        t -= 1;
        return t * t * ((s + 1) * t + s) + 1;
    };
    // Starts backwards: at t = 0.25 it gives 0.0625 * (0.675395 - 1.70158) = -0.0641, which puts
    // the node at -6.41.
    auto backIn = [](double t) {
        const double s = 1.70158;
        return t * t * ((s + 1) * t - s);
    };
    // The period p decides on which side of the target the sample falls. At t = 0.5 the result is
    // 1.015625 for p = 0.3 and about 0.9761 for p = 0.45, so an ignored period is noticed.
    auto elasticOut = [pi](double t, double p) {
        return std::pow(2, -10 * t) * std::sin((t - p / 4) * 2 * pi / p) + 1;
    };
    // Four parabolas of the same steepness, each shifted so that it meets its neighbour at 1. For
    // t = 0.5 the second applies: t becomes -0.04545, and 7.5625 * 0.002066 + 0.75 = 0.765625.
    auto bounceOut = [](double t) {
        if (t < 1 / 2.75) return 7.5625 * t * t;
        if (t < 2 / 2.75) { t -= 1.5 / 2.75; return 7.5625 * t * t + 0.75; }
        if (t < 2.5 / 2.75) { t -= 2.25 / 2.75; return 7.5625 * t * t + 0.9375; }
        t -= 2.625 / 2.75;
        return 7.5625 * t * t + 0.984375;
    };
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture; rates and periods
        // are written inside them.
        tw::ActionInterval* (*make)(tw::ActionInterval*);
        // Seconds and progress at once, because the eased move lasts one second.
        double t;
        double expected;  // eased progress at t
    };
    // In-out at rate 2 gives 0.5 * (2 * 0.25)^2 = 0.125 in the first half, and its mirror image in
    // the second. Ease out raises t to 1 / rate, so 0.3 gives 0.5^3.33, about 0.099. The two
    // generic wrappers must leave progress unchanged.
    const Case cases[] = {
        {"ease in, rate 2", [](tw::ActionInterval* a) -> tw::ActionInterval* { return ZorEaseIn::applyEaseIn(a, 2); },
         0.5, 0.25},
        {"ease out, rate 0.3 starts slowly",
         [](tw::ActionInterval* a) -> tw::ActionInterval* { return ZorEaseOut::applyEaseOut(a, 0.3f); }, 0.5,
         std::pow(0.5, 1 / 0.3)},
        {"ease in-out, rate 2, first half",
         [](tw::ActionInterval* a) -> tw::ActionInterval* { return ZorEaseInOut::applyEaseInOut(a, 2); }, 0.25,
         0.125},
        {"ease in-out, rate 2, second half",
         [](tw::ActionInterval* a) -> tw::ActionInterval* { return ZorEaseInOut::applyEaseInOut(a, 2); }, 0.75,
         1 - 0.125},
        {"back in", [](tw::ActionInterval* a) -> tw::ActionInterval* { return ZorEaseBackIn::applyAction(a); }, 0.25,
         backIn(0.25)},
        {"back out", [](tw::ActionInterval* a) -> tw::ActionInterval* { return ZorEaseBackOut::applyAction(a); }, 0.5,
         backOut(0.5)},
        {"elastic out, default period",
         [](tw::ActionInterval* a) -> tw::ActionInterval* { return ZorEaseElasticOut::applyEaseElasticOut(a); }, 0.5,
         elasticOut(0.5, 0.3)},
        {"elastic out, period 0.45",
         [](tw::ActionInterval* a) -> tw::ActionInterval* { return ZorEaseElasticOut::applyEaseElasticOut(a, 0.45f); },
         0.5, elasticOut(0.5, 0.45)},
        {"bounce out", [](tw::ActionInterval* a) -> tw::ActionInterval* { return ZorEaseBounceOut::applyEaseBounceOut(a); },
         0.5, bounceOut(0.5)},
        {"generic bounce is linear",
         [](tw::ActionInterval* a) -> tw::ActionInterval* { return ZorEaseBounce::applyEaseBounce(a); }, 0.5, 0.5},
        {"generic elastic is linear",
         [](tw::ActionInterval* a) -> tw::ActionInterval* { return ZorEaseElastic::applyEaseElastic(a, 0.4f); }, 0.25,
         0.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting at x = 0 and moving 100 points makes x the eased progress times 100.
        tw::Node* n = node(0, 0);
        n->runAction(c.make(ZorMoveTo::applyMove(1.0f, 100, 0)));
        // The sample times 0.25, 0.5 and 0.75 fall on whole frames: 15, 30 and 45.
        frames(static_cast<int>(std::lround(c.t * 60)));
        EXPECT_NEAR(n->position().x, 100 * c.expected, 0.01);
        frames(60);
        // The end must be exact even where the formula is not: elastic out with period 0.3 gives
        // 1.00049 at t = 1, which would leave the node near 100.05.
        EXPECT_FLOAT_EQ(n->position().x, 100);
        n->removeFromParent();
    }
}

// A sequence's duration is the sum of its parts and a spawn's is the longest part, so a lost or
// extra entry shows in the duration alone. With a null after the first part, 0.2 + 0.3 becomes
// 0.2.
TEST_F(KitActionTest, SequencesAndSpawnsEndTheirListsAtTheFirstNull) {
    struct Case {
        const char* name;
        tw::FiniteTimeAction* action;
        float duration;
    };
    const Case cases[] = {
        {"sequence with terminator",
         ZorSequence::applySequence(ZorDelayTime::applyDelayTime(0.2f), ZorMoveBy::applyMove(0.3f, 10, 0), nullptr), 0.5f},
        {"sequence without terminator",
         ZorSequence::applySequence(ZorDelayTime::applyDelayTime(0.2f), ZorMoveBy::applyMove(0.3f, 10, 0)), 0.5f},
        {"sequence stops at a null in the middle",
         ZorSequence::applySequence(ZorDelayTime::applyDelayTime(0.2f), nullptr, ZorMoveBy::applyMove(0.3f, 10, 0)),
         0.2f},
        {"sequence of two", ZorSequence::applyWithTwoActions(ZorDelayTime::applyDelayTime(0.1f), ZorHide::create()),
         0.1f},
        {"sequence from a list",
         ZorSequence::applyWithVariableList(ZorDelayTime::applyDelayTime(0.1f),
                                            {ZorDelayTime::applyDelayTime(0.1f), ZorDelayTime::applyDelayTime(0.1f)}),
         0.3f},
        {"spawn lasts as long as its longest part",
         ZorSpawn::applySpawn(ZorDelayTime::applyDelayTime(0.2f), ZorMoveBy::applyMove(0.6f, 10, 0), nullptr), 0.6f},
        {"spawn of two", ZorSpawn::applyWithTwoActions(ZorDelayTime::applyDelayTime(0.4f), ZorHide::create()), 0.4f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.action, nullptr);
        EXPECT_NEAR(c.action->duration(), c.duration, 1e-6);
    }

    tw::Array* list = tw::Array::create();
    list->addObject(ZorMoveBy::applyMove(0.25f, 10, 0));
    list->addObject(tw::Node::create());  // not an action: skipped
    list->addObject(ZorMoveBy::applyMove(0.25f, 0, 10));
    tw::Node* n = node(0, 0);
    // The two moves take 0.25 s each, so 30 frames finish both. If the node in the list ended it
    // instead of being passed over, y would stay at 0.
    n->runAction(ZorSequence::applyWithArray(list));
    frames(30);
    EXPECT_FLOAT_EQ(n->position().x, 10);
    EXPECT_FLOAT_EQ(n->position().y, 10);

    // Nothing to run is harmless: no action, or one that is over at once.
    for (tw::FiniteTimeAction* empty : {static_cast<tw::FiniteTimeAction*>(ZorSequence::applySequence(nullptr)),
                                        static_cast<tw::FiniteTimeAction*>(ZorSpawn::applyWithArray(nullptr))})
        if (empty) {
            EXPECT_EQ(empty->duration(), 0);
        }
}

// The largest count stands for no end. Ten seconds cover about 100 rounds of 0.1 s, so the test
// shows that the action is still running by then, next to one that stops after 3 rounds.
TEST_F(KitActionTest, RepeatsWithTheLargestCountNeverEnd) {
    tw::Node* counted = node(0, 0);
    tw::Node* endless = node(0, 0);
    tw::Node* forever = node(0, 0);
    counted->runAction(ZorRepeat::applyRepeat(ZorMoveBy::applyMove(0.1f, 1, 0), 3));
    endless->runAction(ZorRepeat::applyRepeat(ZorJumpBy::applyJump(0.1f, 0, 0, 5, 1),
                                              std::numeric_limits<unsigned>::max()));
    forever->runAction(ZorRepeatForever::applyRepeatForever(ZorMoveBy::applyMove(0.1f, 1, 0)));
    seconds(10);
    EXPECT_FLOAT_EQ(counted->position().x, 3);
    EXPECT_EQ(counted->numberOfRunningActions(), 0u);
    EXPECT_EQ(endless->numberOfRunningActions(), 1u);
    // The position is the sum of 100 steps of one point, hence a tolerance instead of an exact
    // match.
    EXPECT_NEAR(forever->position().x, 100, 1e-3);
    EXPECT_EQ(forever->numberOfRunningActions(), 1u);
}

// A callback target that records its arguments. It is a Node so that the scene can own it while
// the actions run.
class Receiver : public tw::Node {
public:
    // Hands its first reference to the pool, so the caller has to add it to a parent or retain it
    // before the next frame.
    static Receiver* create() {
        auto* r = new Receiver();
        r->autorelease();
        return r;
    }
    void plain() { ++plainCalls; }
    void withNode(tw::Node* n) { node = n; }
    // Keeps bare pointers without retaining them; they are there to be compared, not to be used.
    void withData(tw::Node* n, void* d) { node = n; data = d; }
    void withObject(tw::Ref* o) { object = o; }
    // A count and not a flag, so that a callback fired twice is noticed.
    int plainCalls = 0;
    tw::Node* node = nullptr;
    void* data = nullptr;
    tw::Ref* object = nullptr;
};

TEST_F(KitActionTest, CallbacksReachTheirTargets) {
    Receiver* r = Receiver::create();
    scene()->addChild(r);
    tw::Node* runner = node();
    int payload = 7;
    tw::Node* object = tw::Node::create();
    object->retain();  // it must outlive the first frame's pool drain
    // Both callbacks take no time, so a single frame must run the whole sequence.
    runner->runAction(ZorSequence::applySequence(ZorCallFunc::create(r, &Receiver::plain),
                                                 ZorCallFuncN::create(r, &Receiver::withNode), nullptr));
    frames(1);
    EXPECT_EQ(r->plainCalls, 1);
    EXPECT_EQ(r->node, runner);
    // A second sender is needed because r->node still holds runner from the first half; only a
    // different node proves that the new callback wrote it.
    tw::Node* other = node();
    other->runAction(ZorCallFuncND::create(r, &Receiver::withData, &payload));
    runner->runAction(ZorCallFuncO::create(r, &Receiver::withObject, object));
    frames(1);
    EXPECT_EQ(r->node, other);
    EXPECT_EQ(r->data, &payload);
    EXPECT_EQ(r->object, object);
    // Balances the retain above, after the last comparison that needs the object.
    object->release();
}

// The fade lasts 30 frames and the hide takes no time, so both results must be there in the same
// frame.
TEST_F(KitActionTest, FadeAndHideAct) {
    tw::Node* n = node();
    n->runAction(ZorSequence::applySequence(ZorFadeTo::applyFade(0.5f, 70), ZorHide::create(), nullptr));
    frames(30);
    EXPECT_EQ(n->opacity(), 70);
    EXPECT_FALSE(n->isVisible());
    // The node is hidden by now; its actions have to go on running all the same.
    n->runAction(ZorScaleTo::applyScale(0.1f, 2, 3));
    frames(6);
    EXPECT_FLOAT_EQ(n->scaleX(), 2);
    EXPECT_FLOAT_EQ(n->scaleY(), 3);
}

}  // namespace
