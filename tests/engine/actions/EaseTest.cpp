/*
 * Checks easing at three levels: the curve functions by themselves, the ease actions that feed a
 * curve into the action they wrap, and an ease laid over a whole sequence. The curve table needs
 * no node; the other tests run actions on a staged node at 60 frames to the second and read the
 * node afterwards. Several curves leave the range 0 to 1, so a wrapped action must be able to pass
 * its target and come back. The last test covers actions that cannot be eased.
 */
#include <functional>

#include "ActionTestSupport.h"
#include "engine/actions/Easing.h"

namespace tw::test {
namespace {

using Curve = std::function<float(float)>;

// Reference values worked out separately from the published equations in their
// (time, begin, change, duration) form, with begin 0, change 1, duration 1.
TEST(EasingCurves, MatchThePublishedEquations) {
    struct Case {
        const char* name;
        Curve curve;
        // The in-out curves change formula at 0.5, so 0.25 and 0.8 test different halves: in-out
        // rate 2 gives 0.5 * 0.5^2 = 0.125 at 0.25 and 1 - 0.5 * 0.4^2 = 0.92 at 0.8.
        float at25, at50, at80;
    };
    // A rate is the exponent of the in curve, and its inverse is that of the out curve: at 0.25,
    // rate 2 gives 0.25^2 = 0.0625 in and 0.25^(1/2) = 0.5 out. A rate below 1 therefore swaps the
    // slow and fast ends.
    const Case cases[] = {
        {"in rate 2", [](float t) { return easing::rateIn(t, 2); }, 0.0625f, 0.25f, 0.64f},
        {"in rate 0.3", [](float t) { return easing::rateIn(t, 0.3f); }, 0.6597540f, 0.8122524f, 0.9352484f},
        {"out rate 2", [](float t) { return easing::rateOut(t, 2); }, 0.5f, 0.7071068f, 0.8944272f},
        {"out rate 0.3 starts slowly", [](float t) { return easing::rateOut(t, 0.3f); }, 0.0098431f, 0.0992126f,
         0.4752987f},
        {"in-out rate 2", [](float t) { return easing::rateInOut(t, 2); }, 0.125f, 0.5f, 0.92f},
        {"in-out rate 0.3", [](float t) { return easing::rateInOut(t, 0.3f); }, 0.4061262f, 0.5f, 0.6201711f},
        {"back in", easing::backIn, -0.0641366f, -0.0876975f, 0.2941978f},
        {"back out", easing::backOut, 0.8174097f, 1.0876975f, 1.0464506f},
        {"back in-out", easing::backInOut, -0.0996818f, 0.5f, 1.0925557f},
        {"elastic in", [](float t) { return easing::elasticIn(t, 0.3f); }, -0.0055243f, -0.015625f, -0.125f},
        {"elastic out", [](float t) { return easing::elasticOut(t, 0.3f); }, 0.9116117f, 1.015625f, 1.0019531f},
        {"elastic out period 0.5", [](float t) { return easing::elasticOut(t, 0.5f); }, 1.1767767f, 0.96875f,
         1.0031602f},
        {"elastic in-out", [](float t) { return easing::elasticInOut(t, 0.3f); }, -0.0078125f, 0.5f, 0.9921875f},
        {"bounce in", easing::bounceIn, 0.0273438f, 0.234375f, 0.6975f},
        {"bounce out", easing::bounceOut, 0.4726562f, 0.765625f, 0.94f},
        {"bounce in-out", easing::bounceInOut, 0.1171875f, 0.5f, 0.88625f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.curve(0.25f), c.at25, 1e-6);
        EXPECT_NEAR(c.curve(0.5f), c.at50, 1e-6);
        EXPECT_NEAR(c.curve(0.8f), c.at80, 1e-6);
        // The two ends allow no tolerance: an action whose last step used 0.9999999 would stop
        // just beside its target.
        EXPECT_EQ(c.curve(0), 0.0f);
        EXPECT_EQ(c.curve(1), 1.0f);
    }
}

using EaseTest = ActionTest;

// The ease actions put the curve's value into the action they wrap, with their
// defaults (elastic period 0.3), and the generic wrappers run it linearly.
TEST_F(EaseTest, EaseActionsDriveTheirActionAlongTheCurve) {
    struct Case {
        const char* name;
        std::function<Action*(ActionInterval*)> wrap;
        Curve curve;
    };
    const Case cases[] = {
        {"ease in", [](ActionInterval* a) { return EaseIn::create(a, 2); }, [](float t) { return t * t; }},
        {"ease out", [](ActionInterval* a) { return EaseOut::create(a, 0.3f); },
         [](float t) { return easing::rateOut(t, 0.3f); }},
        {"ease in-out", [](ActionInterval* a) { return EaseInOut::create(a, 2); },
         [](float t) { return easing::rateInOut(t, 2); }},
        {"back in", [](ActionInterval* a) { return EaseBackIn::create(a); }, easing::backIn},
        {"back out", [](ActionInterval* a) { return EaseBackOut::create(a); }, easing::backOut},
        {"back in-out", [](ActionInterval* a) { return EaseBackInOut::create(a); }, easing::backInOut},
        {"elastic in", [](ActionInterval* a) { return EaseElasticIn::create(a); },
         [](float t) { return easing::elasticIn(t, 0.3f); }},
        {"elastic out, period given", [](ActionInterval* a) { return EaseElasticOut::create(a, 0.45f); },
         [](float t) { return easing::elasticOut(t, 0.45f); }},
        {"elastic in-out", [](ActionInterval* a) { return EaseElasticInOut::create(a); },
         [](float t) { return easing::elasticInOut(t, 0.3f); }},
        {"bounce in", [](ActionInterval* a) { return EaseBounceIn::create(a); }, easing::bounceIn},
        {"bounce out", [](ActionInterval* a) { return EaseBounceOut::create(a); }, easing::bounceOut},
        {"bounce in-out", [](ActionInterval* a) { return EaseBounceInOut::create(a); }, easing::bounceInOut},
        {"generic elastic is linear", [](ActionInterval* a) { return EaseElastic::create(a); },
         [](float t) { return t; }},
        {"generic elastic with period is linear", [](ActionInterval* a) { return EaseElastic::create(a, 0.7f); },
         [](float t) { return t; }},
        {"generic bounce is linear", [](ActionInterval* a) { return EaseBounce::create(a); },
         [](float t) { return t; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = stagedNode();
        // With a start of 0 and a target of 100, x is the curve's value times 100; back out at
        // frame 30 reads about 108.77.
        n->setPosition(0, 0);
        n->runAction(c.wrap(MoveTo::create(1, {100, 0})));
        int done = 0;
        // These are totals since the start (15/60 = 0.25, 30/60 = 0.5, 48/60 = 0.8), so each pass
        // runs only the difference: 15, 15 and 18 frames, then 12 more to reach 60.
        for (int f : {15, 30, 48}) {
            frames(f - done);
            done = f;
            EXPECT_NEAR(n->position().x, 100 * c.curve(f / 60.0f), 1e-3) << "frame " << f;
        }
        frames(60 - done);
        EXPECT_EQ(n->position().x, 100);
        EXPECT_EQ(n->numberOfRunningActions(), 0u);
        n->removeFromParent();
    }
}

// An overshooting ease moves a sequence back and forth across its parts: each part
// lands where it should, is put back when time goes back, and an instant part runs once.
TEST_F(EaseTest, OvershootingEaseOverASequence) {
    Node* n = stagedNode();
    n->setPosition(0, 0);
    int calls = 0;
    // Elastic out at 0.2 s, 0.3 s, 0.4 s: 1.125, 0.875, 1.03125 of the way.
    n->runAction(EaseElasticOut::create(Sequence::create({
        MoveBy::create(0.9f, {100, 0}),
        CallFunc::create([&] { ++calls; }),
        MoveBy::create(0.1f, {0, 100}),
    })));
    // 1.125 lies past the end of the sequence, so the last part takes the excess: its own progress
    // is (1.125 - 0.9) / 0.1 = 2.25, hence y = 225, while the finished first part stays at exactly
    // 100.
    seconds(0.2);
    EXPECT_EQ(n->position().x, 100);
    EXPECT_NEAR(n->position().y, 225, 1e-3);
    EXPECT_EQ(calls, 1);
    seconds(0.1);
    // Progress is back at 0.875, inside the first part, which is now 0.875 / 0.9 of its way: x is
    // about 97.2.
    EXPECT_NEAR(n->position().x, 100 * 0.875 / 0.9, 1e-3);
    EXPECT_EQ(n->position().y, 0) << "the later part is put back";
    seconds(0.1);
    EXPECT_EQ(n->position().x, 100);
    EXPECT_NEAR(n->position().y, 131.25, 1e-3);
    seconds(0.6);
    EXPECT_EQ(n->position(), Vec2(100, 100));
    // Progress has crossed the call's place at 0.9 backwards and forwards since the first call,
    // and the count must not have moved.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);

    n->setPosition(0, 0);
    n->runAction(EaseBackIn::create(Sequence::create(MoveBy::create(0.5f, {100, 0}), MoveBy::create(0.5f, {0, 100}))));
    seconds(0.1);
    // Back in gives about -0.0143 at 0.1, so the first move, which fills half the sequence, is at
    // -0.0286 of its way: x is about -2.9.
    EXPECT_LT(n->position().x, 0) << "pulls back first";
    seconds(0.9);
    EXPECT_EQ(n->position(), Vec2(100, 100));
}

TEST_F(EaseTest, NothingToEaseIsAnErrorAndNoAction) {
    LogCapture log;
    EXPECT_EQ(EaseBackOut::create(nullptr), nullptr);
    EXPECT_EQ(EaseIn::create(nullptr, 2), nullptr);
    EXPECT_TRUE(log.contains("EaseBackOut"));
    // An endless action cannot be eased: it still runs, at its own pace.
    Node* n = stagedNode();
    n->runAction(EaseBounceOut::create(RepeatForever::create(RotateBy::create(0.5f, 90))));
    EXPECT_TRUE(log.contains("endless"));
    seconds(1);
    // The staged node starts at rotation 90 and gains two rounds of 90 in one second.
    EXPECT_EQ(n->rotation(), 270);
    EXPECT_EQ(n->numberOfRunningActions(), 1u);
}

}  // namespace
}  // namespace tw::test
