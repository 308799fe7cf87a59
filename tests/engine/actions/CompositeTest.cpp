/*
 * Checks how sequences, spawns, repeats and speed changes divide time among their parts, mostly by
 * exact frame and position. Timing rests on 60 steps per second, so half a second is 30 frames,
 * and an action's first step comes in the frame after it is run. Instants take no time and share a
 * frame with their neighbours. Recorded marks and probe counters show which part ran, when, and
 * how often it was started and stopped.
 */
#include <string>
#include <vector>

#include "ActionTestSupport.h"

namespace tw::test {
namespace {

using CompositeTest = ActionTest;

struct Mark {
    std::string what;
    unsigned frame;
    float x;
    // Compares x exactly, so a marked move must have landed precisely on its end value.
    bool operator==(const Mark&) const = default;
};

// Lets a failed comparison print its marks in readable form.
std::ostream& operator<<(std::ostream& os, const Mark& m) {
    return os << "{" << m.what << " @" << m.frame << " x=" << m.x << "}";
}

class Recorder {
public:
    // The callback reads the frame and x when it fires, not when it is built. It captures this
    // recorder, which must outlive the action.
    CallFunc* mark(Node* n, std::string what) {
        return CallFunc::create([this, n, what] {
            marks.push_back({what, Director::instance().frameCount(), n->position().x});
        });
    }
    std::vector<Mark> marks;
};

TEST_F(CompositeTest, SequenceRunsPartsInOrderWithInstantsAtTheirPlace) {
    Node* n = stagedNode();
    Recorder r;
    const unsigned f0 = Director::instance().frameCount();
    n->runAction(Sequence::create({r.mark(n, "a"), MoveBy::create(0.5f, {10, 0}), r.mark(n, "b"),
                                   Place::create({0, 0}), r.mark(n, "c"), DelayTime::create(0.5f),
                                   r.mark(n, "d")}));
    seconds(1);
    // The first mark fires in the first step, before the move has shifted x from 10. The move ends
    // at frame 30 with x 20, and b, the placement and c all follow in that same frame, so c
    // already sees 0. The delay takes 30 more frames.
    const std::vector<Mark> want = {{"a", f0 + 1, 10}, {"b", f0 + 30, 20}, {"c", f0 + 30, 0}, {"d", f0 + 60, 0}};
    EXPECT_EQ(r.marks, want);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(CompositeTest, SequenceOfInstantsCompletesAtItsFirstStep) {
    Node* n = stagedNode();
    Recorder r;
    // The parts add up to no duration at all, nested sequence included, yet they must still run in
    // order: the second mark already sees the x of 5 that the placement set.
    n->runAction(Sequence::create({r.mark(n, "a"), Place::create({5, 5}), r.mark(n, "b"), Hide::create(),
                                   Sequence::create(r.mark(n, "c"), r.mark(n, "d"))}));
    frames(1);
    ASSERT_EQ(r.marks.size(), 4u);
    EXPECT_EQ(r.marks[0].what + r.marks[1].what + r.marks[2].what + r.marks[3].what, "abcd");
    EXPECT_EQ(r.marks[0].x, 10);
    EXPECT_EQ(r.marks[1].x, 5);
    EXPECT_FALSE(n->isVisible());
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(CompositeTest, SpawnLastsAsLongAsItsLongestPart) {
    Node* n = stagedNode();
    int calls = 0;
    auto* spawn = Spawn::create({MoveBy::create(0.5f, {10, 0}), RotateBy::create(1, 90),
                                 CallFunc::create([&] { ++calls; })});
    EXPECT_EQ(spawn->duration(), 1.0f);
    n->runAction(spawn);
    frames(1);
    EXPECT_EQ(calls, 1);
    // One frame has already run, so this brings the total to 30 frames, the end of the short move.
    seconds(0.5 - 1.0 / 60);
    EXPECT_EQ(n->position().x, 20) << "the short part has landed";
    seconds(0.25);
    EXPECT_EQ(n->position().x, 20);
    EXPECT_NEAR(n->rotation(), 157.5, 1e-4);
    // Frames so far are 1 + 29 + 15 = 45. These 14 reach 59, one short of the end, and the next
    // frame finishes the spawn.
    frames(14);
    EXPECT_EQ(n->numberOfRunningActions(), 1u);
    frames(1);
    EXPECT_EQ(n->rotation(), 180);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
    EXPECT_EQ(calls, 1);
}

// Each repetition starts from where the previous one left the node.
TEST_F(CompositeTest, RepeatRestartsByActionsFromTheNodesState) {
    Node* n = stagedNode();
    n->runAction(Repeat::create(RotateBy::create(0.25f, 90), 3));
    seconds(0.25);
    EXPECT_EQ(n->rotation(), 180);
    // Six of the round's 15 frames turn 36 of its 90 degrees, from 180 to 216.
    frames(6);
    EXPECT_NEAR(n->rotation(), 216, 1e-4);
    frames(9);
    EXPECT_EQ(n->rotation(), 270);
    frames(14);
    EXPECT_EQ(n->numberOfRunningActions(), 1u);
    frames(1);
    EXPECT_EQ(n->rotation(), 360);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(CompositeTest, NestedSequencesInsideRepeats) {
    Node* n = stagedNode();
    n->setPosition(0, 0);
    int calls = 0;
    auto* square = Sequence::create(MoveBy::create(0.1f, {1, 0}), MoveBy::create(0.1f, {0, 1}));
    // The outer repeat restarts a repeat that has already finished, so the inner count must begin
    // again at zero. One round is three squares in 0.6 seconds, moving the node by (3, 3) before
    // one call.
    auto* inner = Sequence::create(Repeat::create(square, 3), CallFunc::create([&] { ++calls; }));
    n->runAction(Sequence::create(Repeat::create(inner, 2), MoveBy::create(0.1f, {-6, -6})));
    seconds(0.6);
    EXPECT_EQ(n->position(), Vec2(3, 3));
    EXPECT_EQ(calls, 1);
    seconds(0.6);
    EXPECT_EQ(n->position(), Vec2(6, 6));
    EXPECT_EQ(calls, 2);
    seconds(0.1);
    EXPECT_EQ(n->position(), Vec2(0, 0));
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

// The largest count is endless, like repeat-forever; a cycle shorter than a frame is
// not lost.
TEST_F(CompositeTest, EndlessRepeatsNeverFinish) {
    struct Case {
        const char* name;
        std::function<Action*(ActionInterval*)> wrap;
    };
    const Case cases[] = {
        {"largest count", [](ActionInterval* a) { return Repeat::create(a, kRepeatForever); }},
        {"forever", [](ActionInterval* a) { return RepeatForever::create(a); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = stagedNode();
        int ticks = 0;
        auto* action = c.wrap(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++ticks; })));
        n->runAction(action);
        // A thousand cycles of 0.1 seconds: rounding must neither lose nor add a single one over
        // 6000 frames.
        seconds(100);
        EXPECT_EQ(ticks, 1000);
        EXPECT_FALSE(action->isDone());
        EXPECT_EQ(n->numberOfRunningActions(), 1u);

        int fast = 0;
        // About four cycles fit in each frame. The time left over must carry into the next cycle
        // and frame to reach 1 / 0.004 = 250.
        n->runAction(c.wrap(Sequence::create(DelayTime::create(0.004f), CallFunc::create([&] { ++fast; }))));
        seconds(1);
        EXPECT_EQ(fast, 250);
        // Takes the node off stage before the counters go out of scope, since the endless
        // callbacks refer to them.
        n->removeFromParent();
    }
}

TEST_F(CompositeTest, RepeatOfAnInstantRunsEachTime) {
    Node* n = stagedNode();
    int counted = 0, endless = 0;
    n->runAction(Repeat::create(CallFunc::create([&] { ++counted; }), 3));
    // A round without duration uses up no time, so an endless repeat must stop after one round per
    // step or the step would never return.
    n->runAction(RepeatForever::create(Sequence::create(CallFunc::create([&] { ++endless; }), Hide::create())));
    frames(5);
    EXPECT_EQ(counted, 3);
    EXPECT_EQ(endless, 5) << "one round per step";
    EXPECT_EQ(n->numberOfRunningActions(), 1u);
}

TEST_F(CompositeTest, StoppingACompositeStopsTheRunningPartOnly) {
    Node* n = stagedNode();
    // The probes are read after their composites are gone.
    std::vector<RefPtr<ProbeAction>> keep;
    // Retains each probe and returns a plain pointer, which stays valid when the vector grows
    // because only the holders move.
    auto probe = [&](float d) {
        keep.push_back(RefPtr<ProbeAction>::retain(ProbeAction::create(d)));
        return keep.back().get();
    };
    auto* first = probe(1);
    auto* second = probe(1);
    n->runAction(Sequence::create(first, second));
    seconds(0.5);
    n->stopAllActions();
    EXPECT_EQ(first->starts, 1);
    EXPECT_EQ(first->stops, 1);
    EXPECT_EQ(second->starts, 0);
    EXPECT_EQ(second->stops, 0);

    // Every part of a spawn runs until the spawn stops; a repeat stops each round.
    auto* a = probe(1);
    auto* b = probe(2);
    n->runAction(Spawn::create(a, b));
    // Lands between the two durations: a has reached progress 1 and been stopped, while b is still
    // running.
    seconds(1.5);
    EXPECT_EQ(a->stops, 1) << "the shorter part was let go when it landed";
    EXPECT_EQ(a->last, 1.0f);
    n->stopAllActions();
    EXPECT_EQ(b->starts, 1);
    EXPECT_EQ(b->stops, 1);

    auto* round = probe(0.25f);
    // The same probe serves all three rounds, so its counters add up. The rounds need 0.75
    // seconds, and the extra quarter shows that no fourth one starts.
    n->runAction(Repeat::create(round, 3));
    seconds(1);
    EXPECT_EQ(round->starts, 3);
    EXPECT_EQ(round->stops, 3);
}

TEST_F(CompositeTest, SpeedChangesThePace) {
    Node* n = stagedNode();
    // At double speed the one-second move takes half a second: x is 40 after a quarter and 70 at
    // the end.
    n->runAction(Speed::create(MoveBy::create(1, {60, 0}), 2));
    seconds(0.25);
    EXPECT_NEAR(n->position().x, 40, 1e-4);
    seconds(0.25);
    EXPECT_EQ(n->position().x, 70);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(CompositeTest, MissingPartsAreReportedAndLeftOut) {
    LogCapture log;
    Node* n = stagedNode();
    // The report counts places from one and includes the gap, hence 2 of 3. The two remaining
    // moves close up and take x from 10 to 12 in one second.
    auto* seq = Sequence::create({MoveBy::create(0.5f, {1, 0}), nullptr, MoveBy::create(0.5f, {1, 0})});
    EXPECT_TRUE(log.contains("Sequence: action 2 of 3 is missing"));
    EXPECT_EQ(seq->size(), 2u);
    EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    n->runAction(seq);
    // A spawn without parts must leave nothing running on the node.
    n->runAction(Spawn::create(std::vector<FiniteTimeAction*>{}));
    seconds(1);
    EXPECT_EQ(n->position().x, 12);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

}  // namespace
}  // namespace tw::test
