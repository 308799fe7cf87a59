/*
 * Runs the basic timed and instant actions on a staged node and compares the node's properties
 * with worked-out values. Most tests are tables: a row makes an action, the loop runs it on a
 * fresh node for a set number of frames, and a reader function picks out the property to compare.
 * Values on the way are compared with a small tolerance, but final values usually have to match
 * exactly. Each expected value depends on the state in which a staged node starts, so a change to
 * that state changes the tables too.
 */
#include <functional>
#include <vector>

#include "ActionTestSupport.h"

namespace tw::test {
namespace {

using Read = std::function<std::vector<float>(const Node&)>;

// The readers turn a property into a list of floats, so that one loop can compare positions,
// scales, angles and colours component by component. Opacity and colour channels are converted
// from their integer type, so rows for them hold rounded values.
const Read kPosition = [](const Node& n) { return std::vector<float>{n.position().x, n.position().y}; };
const Read kScale = [](const Node& n) { return std::vector<float>{n.scaleX(), n.scaleY()}; };
const Read kRotation = [](const Node& n) { return std::vector<float>{n.rotation()}; };
const Read kOpacity = [](const Node& n) { return std::vector<float>{float(n.opacity())}; };
const Read kColor = [](const Node& n) {
    return std::vector<float>{float(n.color().r), float(n.color().g), float(n.color().b)};
};

struct KindCase {
    const char* name;
    std::function<Action*()> make;  // every case lasts one second
    Read read;
    std::vector<float> quarter, half, end;
};

// The node starts at (10, 20), scale 2, rotation 90, opacity 55, colour (200, 100, 0).
TEST_F(ActionTest, EachKindAtAQuarterHalfAndEndOfItsTime) {
    // Some rows show a rule. A jump adds a parabola, 4 * height * f * (1 - f), to the straight
    // move: a quarter into one arc of 40 it is 30 above the start, so y is 50. Fades begin at the
    // current opacity, not at 0 or 255: 55 fading out is 41.25 at a quarter, rounded to 41. Tint
    // by limits its target before moving towards it: red 200 + 100 becomes 255, so a quarter of
    // the way is 213.75, rounded to 214, and not 225.
    const KindCase cases[] = {
        {"move to", [] { return MoveTo::create(1, {110, -80}); }, kPosition, {35, -5}, {60, -30}, {110, -80}},
        {"move by", [] { return MoveBy::create(1, {100, -100}); }, kPosition, {35, -5}, {60, -30}, {110, -80}},
        {"jump by one arc", [] { return JumpBy::create(1, {100, 0}, 40, 1); }, kPosition, {35, 50}, {60, 60},
         {110, 20}},
        {"jump in place twice", [] { return JumpBy::create(1, {0, 0}, 40, 2); }, kPosition, {10, 60}, {10, 20},
         {10, 20}},
        {"jump to", [] { return JumpTo::create(1, {110, 20}, 40, 1); }, kPosition, {35, 50}, {60, 60}, {110, 20}},
        {"scale to", [] { return ScaleTo::create(1, 4); }, kScale, {2.5, 2.5}, {3, 3}, {4, 4}},
        {"scale to x/y", [] { return ScaleTo::create(1, 3, 0.5); }, kScale, {2.25, 1.625}, {2.5, 1.25}, {3, 0.5}},
        {"scale by", [] { return ScaleBy::create(1, 2); }, kScale, {2.5, 2.5}, {3, 3}, {4, 4}},
        {"scale by x/y", [] { return ScaleBy::create(1, 0.5, 3); }, kScale, {1.75, 3}, {1.5, 4}, {1, 6}},
        {"rotate to", [] { return RotateTo::create(1, -90); }, kRotation, {45}, {0}, {-90}},
        {"rotate by turns from the start", [] { return RotateBy::create(1, 720); }, kRotation, {270}, {450}, {810}},
        {"fade to", [] { return FadeTo::create(1, 255); }, kOpacity, {105}, {155}, {255}},
        {"fade in", [] { return FadeIn::create(1); }, kOpacity, {105}, {155}, {255}},
        {"fade out", [] { return FadeOut::create(1); }, kOpacity, {41}, {28}, {0}},
        {"tint to", [] { return TintTo::create(1, 0, 200, 100); }, kColor, {150, 125, 25}, {100, 150, 50},
         {0, 200, 100}},
        {"tint by stays in range", [] { return TintBy::create(1, 100, -150, 300); }, kColor, {214, 75, 64},
         {228, 50, 128}, {255, 0, 255}},
        {"delay changes nothing", [] { return DelayTime::create(1); }, kPosition, {10, 20}, {10, 20}, {10, 20}},
        {"empty interval", [] { return ActionInterval::create(1); }, kScale, {2, 2}, {2, 2}, {2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = stagedNode();
        n->runAction(c.make());
        auto expectNear = [&](const std::vector<float>& want) {
            auto got = c.read(*n);
            // A size mismatch must leave the lambda here, because the loop below indexes both
            // lists by the length of the first. It ends only this comparison; the test itself goes
            // on.
            ASSERT_EQ(got.size(), want.size());
            for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << "component " << i;
        };
        frames(15);
        expectNear(c.quarter);
        frames(15);
        expectNear(c.half);
        // This brings the count to 59 of 60 frames, so an action that ends a frame early is caught
        // before the last step hides it.
        frames(29);
        EXPECT_EQ(n->numberOfRunningActions(), 1u) << "still running one frame before the end";
        frames(1);
        // This comparison is exact, unlike the two before it: rounding errors gathered on the way
        // must not survive the last step.
        EXPECT_EQ(c.read(*n), c.end) << "lands exactly";
        EXPECT_EQ(n->numberOfRunningActions(), 0u);
        n->removeFromParent();
    }
}

// Targets that no sum of float steps reaches by accident: the last step must put the
// value itself.
TEST_F(ActionTest, LandsExactlyOnAwkwardTargets) {
    struct Case {
        const char* name;
        std::function<Action*()> make;
        Read read;
        std::vector<float> end;
    };
    const float third = 1.0f / 3;
    // Neither 0.1 nor 1/3 has an exact float form, and durations such as 0.7 do not divide evenly
    // into frames. The relative rows expect the start value combined with the change in a single
    // operation, as in 10 + 0.1f; adding up 42 small steps could differ in the last bits. The
    // eased rows ask the same of curves that reach the end from beyond the target or along a
    // power.
    const Case cases[] = {
        {"move to", [=] { return MoveTo::create(0.7f, {0.1f, third}); }, kPosition, {0.1f, third}},
        {"move by adds once", [=] { return MoveBy::create(0.7f, {0.1f, third}); }, kPosition,
         {10 + 0.1f, 20 + third}},
        {"jump to", [=] { return JumpTo::create(0.7f, {0.1f, third}, 7.3f, 3); }, kPosition, {0.1f, third}},
        {"scale to", [=] { return ScaleTo::create(0.7f, third, 0.1f); }, kScale, {third, 0.1f}},
        {"scale by", [=] { return ScaleBy::create(0.7f, third); }, kScale, {2 * third, 2 * third}},
        {"rotate to", [=] { return RotateTo::create(0.7f, third); }, kRotation, {third}},
        {"eased back out", [=] { return EaseBackOut::create(MoveTo::create(0.7f, {0.1f, third})); }, kPosition,
         {0.1f, third}},
        {"eased elastic in-out", [=] { return EaseElasticInOut::create(ScaleTo::create(0.7f, third)); }, kScale,
         {third, third}},
        {"eased rate", [=] { return EaseOut::create(RotateTo::create(0.7f, third), 0.3f); }, kRotation, {third}},
        {"in a sequence after an odd delay",
         [=] { return Sequence::create(DelayTime::create(0.1f), MoveTo::create(0.2f, {0.1f, third})); }, kPosition,
         {0.1f, third}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = stagedNode();
        n->runAction(c.make());
        // 0.7 s is 42 frames. The sequence row lasts only 0.1 + 0.2 = 0.3 s, so it also shows that
        // the node keeps its value after the action is over.
        seconds(0.7);
        EXPECT_EQ(c.read(*n), c.end);
        EXPECT_EQ(n->numberOfRunningActions(), 0u);
        n->removeFromParent();
    }
}

TEST_F(ActionTest, RotateByMinus360From90EndsAtMinus270) {
    Node* n = stagedNode();
    n->runAction(RotateBy::create(0.2f, -360));
    seconds(0.2);
    // 90 - 360 is kept as it is. Reducing the angle to one turn would give 90 again and lose the
    // direction of the turn.
    EXPECT_EQ(n->rotation(), -270);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ZeroOrNegativeDurationCompletesAtTheFirstStep) {
    // Every row ends at (1, 2) from the start (10, 20), whether absolute or relative: the negative
    // duration moves by (-9, -18), and three repeats of (-3, -6) add up to the same. The composed
    // rows must finish all their parts within one frame, so a sequence may not spend a frame on
    // each part.
    const std::function<Action*()> makers[] = {
        [] { return MoveTo::create(0, {1, 2}); },
        [] { return MoveBy::create(-1, {-9, -18}); },
        [] { return EaseBackOut::create(MoveTo::create(0, {1, 2})); },
        [] { return Sequence::create(MoveTo::create(0, {5, 5}), MoveTo::create(0, {1, 2})); },
        [] { return Spawn::create(MoveTo::create(0, {1, 2}), DelayTime::create(0)); },
        [] { return Repeat::create(MoveBy::create(0, {-3, -6}), 3); },
    };
    for (const auto& make : makers) {
        Node* n = stagedNode();
        n->runAction(make());
        frames(1);
        EXPECT_EQ(n->position(), Vec2(1, 2));
        EXPECT_EQ(n->numberOfRunningActions(), 0u);
        n->removeFromParent();
    }
}

TEST_F(ActionTest, InstantKindsTakeEffectAtTheFirstStep) {
    struct Case {
        const char* name;
        bool visibleBefore;
        std::function<Action*()> make;
        bool visibleAfter;
        Vec2 positionAfter;
    };
    const Case cases[] = {
        {"hide", true, [] { return Hide::create(); }, false, {10, 20}},
        {"show", false, [] { return Show::create(); }, true, {10, 20}},
        {"toggle shown", true, [] { return ToggleVisibility::create(); }, false, {10, 20}},
        {"toggle hidden", false, [] { return ToggleVisibility::create(); }, true, {10, 20}},
        {"place", true, [] { return Place::create({-4, 7.5f}); }, true, {-4, 7.5f}},
        {"empty instant", true, [] { return ActionInstant::create(); }, true, {10, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = stagedNode();
        n->setVisible(c.visibleBefore);
        n->runAction(c.make());
        // Running an action only registers it; the node changes when the next frame steps it.
        EXPECT_EQ(n->isVisible(), c.visibleBefore) << "nothing happens before the frame";
        frames(1);
        EXPECT_EQ(n->isVisible(), c.visibleAfter);
        EXPECT_EQ(n->position(), c.positionAfter);
        EXPECT_EQ(n->numberOfRunningActions(), 0u);
        n->removeFromParent();
    }
}

// Two position changes on one node add up rather than the later one winning.
TEST_F(ActionTest, ConcurrentMovesAddUp) {
    Node* n = stagedNode();
    n->runAction(MoveBy::create(1, {60, 0}));
    n->runAction(JumpBy::create(0.5f, {0, 0}, 10, 1));
    seconds(0.25);
    // At 0.25 s the move has covered a quarter of 60, so x is 10 + 15. The jump is half-way
    // through its 0.5 s, at the top of its arc, so y is 20 + 10.
    EXPECT_NEAR(n->position().x, 25, 1e-4);
    EXPECT_NEAR(n->position().y, 30, 1e-4);
    seconds(0.75);
    EXPECT_EQ(n->position().x, 70);
    // The jump's rise and fall have to cancel out while another action shares the position, so y
    // is given a tolerance; x has one contributor and must be exact.
    EXPECT_NEAR(n->position().y, 20, 1e-4);
}

}  // namespace
}  // namespace tw::test
