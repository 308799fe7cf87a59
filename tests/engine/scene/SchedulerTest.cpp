/*
 * Steps a counting node through the scheduler frame by frame and checks when its callbacks land.
 * Each test puts a node on the scene, schedules member functions on it, lets time pass with
 * seconds or frames, then compares the node's counters. Times come from the Director's running
 * total, so a test that needs relative times notes its own start. The later tests cover what stops
 * a callback: unscheduling, pausing, leaving the stage, and removal from inside another callback.
 */
#include <vector>

#include "engine/app/Director.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/Node.h"
#include "support/EngineFixture.h"

namespace tw::test {
namespace {

class Counter : public Node {
public:
    // The node comes back autoreleased, so a test that needs it while no parent holds it must
    // retain it first.
    static Counter* create() {
        auto* c = new Counter();
        c->autorelease();
        return c;
    }
    void tick(float dt) {
        calls.push_back(Director::instance().totalTime());
        lastDt = dt;
    }
    void other(float) { ++otherCalls; }
    void update(float) override { ++updates; }
    // Holds the Director's total time at each tick, so its size is also the number of calls.
    std::vector<double> calls;
    float lastDt = 0;
    int otherCalls = 0;
    int updates = 0;
};

using SchedulerTest = EngineTest;

// The repeat count excludes the first call: repeat 3 expects four calls. A non-zero delay replaces
// the first interval instead of adding to it, so interval 0.1 with delay 0.1 starts at 0.1, not
// 0.2.
struct IntervalCase {
    const char* name;
    float interval;
    unsigned repeat;
    float delay;
    double runFor;
    std::vector<double> expected;  // seconds at which the calls land
};

TEST_F(SchedulerTest, IntervalRepeatAndDelayLandOnTheExpectedFrames) {
    const IntervalCase cases[] = {
        {"every frame", 0, kRepeatForever, 0, 3.0 / 60, {1.0 / 60, 2.0 / 60, 3.0 / 60}},
        {"interval", 0.5f, kRepeatForever, 0, 1.6, {0.5, 1.0, 1.5}},
        {"repeat 3 after delay", 0.1f, 3, 0.1f, 2, {0.1, 0.2, 0.3, 0.4}},
        {"repeat 4 after delay", 0.1f, 4, 0.1f, 2, {0.1, 0.2, 0.3, 0.4, 0.5}},
        {"once", 0, 0, 0.5f, 2, {0.5}},
        {"first call after interval when no delay", 0.25f, 1, 0, 2, {0.25, 0.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* n = Counter::create();
        scene()->addChild(n);
        // Total time runs on from case to case, so the expected times are measured from here.
        const double start = Director::instance().totalTime();
        n->schedule(scheduleSelector(&Counter::tick), c.interval, c.repeat, c.delay);
        seconds(c.runFor);
        // Must stop the test on a mismatch, because the loop below indexes calls by the expected
        // size.
        ASSERT_EQ(n->calls.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(n->calls[i] - start, c.expected[i], 1e-6);
        n->removeFromParent();
    }
}

TEST_F(SchedulerTest, SchedulingAgainOnlyChangesTheInterval) {
    auto* n = Counter::create();
    scene()->addChild(n);
    n->schedule(scheduleSelector(&Counter::tick), 1.0f);
    seconds(0.5);
    n->schedule(scheduleSelector(&Counter::tick), 0.25f);  // elapsed is kept
    frames(1);
    // The 0.5 s already elapsed exceeds the new 0.25 s interval, so the very next frame fires. Had
    // the count restarted, one frame of 1/60 s would give no call.
    EXPECT_EQ(n->calls.size(), 1u);
    EXPECT_EQ(Director::instance().scheduler().timerCount(), 1u);
}

TEST_F(SchedulerTest, UnscheduleOneOrAllAndPauseWithTheNode) {
    auto* n = Counter::create();
    scene()->addChild(n);
    n->schedule(scheduleSelector(&Counter::tick));
    n->schedule(scheduleSelector(&Counter::other));
    n->scheduleUpdate();
    frames(2);
    n->unschedule(scheduleSelector(&Counter::tick));
    frames(2);
    EXPECT_EQ(n->calls.size(), 2u);
    EXPECT_EQ(n->otherCalls, 4);
    n->pauseSchedulerAndActions();
    frames(3);
    EXPECT_EQ(n->otherCalls, 4);
    EXPECT_EQ(n->updates, 4);
    n->resumeSchedulerAndActions();
    frames(1);
    EXPECT_EQ(n->otherCalls, 5);
    n->unscheduleAllSelectors();
    n->unscheduleUpdate();
    frames(2);
    EXPECT_EQ(n->otherCalls, 5);
    EXPECT_EQ(n->updates, 5);
}

TEST_F(SchedulerTest, CallbacksOfANodeThatLeftTheStageNeverRun) {
    auto* n = Counter::create();
    n->retain();
    scene()->addChild(n);
    n->scheduleOnce(scheduleSelector(&Counter::tick), 0.5f);
    seconds(0.25);
    n->removeFromParent();  // cleans up: the pending call is dropped
    // Runs well past the 0.5 s mark, so a call that was still pending would show up. Adding the
    // node again must not revive it either.
    seconds(1);
    EXPECT_TRUE(n->calls.empty());
    scene()->addChild(n);
    seconds(1);
    EXPECT_TRUE(n->calls.empty());
    n->release();
}

TEST_F(SchedulerTest, ANodeOffStageIsPausedUntilItEnters) {
    auto* n = Counter::create();
    n->retain();
    n->schedule(scheduleSelector(&Counter::tick), 0.1f);
    seconds(1);
    EXPECT_TRUE(n->calls.empty());
    scene()->addChild(n);
    seconds(0.1);
    EXPECT_EQ(n->calls.size(), 1u);
    n->release();
}

TEST_F(SchedulerTest, ACallbackMayUnscheduleItselfAndOthers) {
    // Its tick removes tock while the scheduler is in the middle of a frame. Since tock must stay
    // at zero, a timer removed this way may not run even in that same frame.
    struct Self : Node {
        void tick(float) {
            ++n;
            unscheduleAllSelectors();
        }
        void tock(float) { ++m; }
        int n = 0, m = 0;
    };
    auto* s = new Self();
    scene()->addChild(s);
    // Gives up the reference from new, leaving the scene's reference to keep the node alive for
    // the checks below.
    s->release();
    s->schedule(scheduleSelector(&Self::tick));
    s->schedule(scheduleSelector(&Self::tock));
    frames(3);
    EXPECT_EQ(s->n, 1);
    EXPECT_EQ(s->m, 0);
}

}  // namespace
}  // namespace tw::test
