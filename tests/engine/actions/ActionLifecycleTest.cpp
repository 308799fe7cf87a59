/*
 * Runs actions on a staged node, interrupts, pauses or replays them, and checks the exact state
 * that results. The fixture steps time by hand, so positions follow from the starting state of x
 * 10, scale 2 and rotation 90. Any action or node used after its owner lets go is retained first.
 */
#include "ActionTestSupport.h"

namespace tw::test {
namespace {

using ActionLifecycleTest = ActionTest;

TEST_F(ActionLifecycleTest, StoppingMidwayLeavesTheNodeWhereItIs) {
    struct Case {
        const char* name;
        void (*stop)(Node*, Action*);
    };
    const Case cases[] = {
        {"all", [](Node* n, Action*) { n->stopAllActions(); }},
        {"the action", [](Node* n, Action* a) { n->stopAction(a); }},
        {"by tag", [](Node* n, Action*) { n->stopActionByTag(42); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = stagedNode();
        auto* move = MoveBy::create(1, {60, 0});
        move->setTag(42);
        n->runAction(move);
        n->runAction(RotateBy::create(1, 60));
        EXPECT_EQ(n->actionByTag(42), move);
        seconds(0.5);
        c.stop(n, move);
        // Half of the move has taken x from 10 to 40; had it survived the stop, this wait would
        // carry it to 70.
        seconds(0.5);
        EXPECT_EQ(n->position().x, 40);
        EXPECT_EQ(n->actionByTag(42), nullptr);
        n->removeFromParent();
    }
}

TEST_F(ActionLifecycleTest, ANodeOffStagePausesAndCleanupDropsItsActions) {
    Node* n = stagedNode();
    // Keeps the node alive while no scene holds it; the release at the end balances this.
    n->retain();
    n->runAction(MoveBy::create(1, {60, 0}));
    seconds(0.5);
    n->removeFromParent(false);
    seconds(1);
    EXPECT_EQ(n->position().x, 40) << "paused off stage";
    EXPECT_EQ(n->numberOfRunningActions(), 1u);

    // Run while off stage: waits for the stage too.
    n->runAction(RotateBy::create(0.5f, 30));
    seconds(0.5);
    EXPECT_EQ(n->rotation(), 90);

    // Returning to the stage resumes both actions: the move's remaining half adds 30 to x, and the
    // rotation runs its full 30 degrees.
    scene()->addChild(n);
    seconds(0.5);
    EXPECT_EQ(n->position().x, 70);
    EXPECT_EQ(n->rotation(), 120);

    n->runAction(MoveBy::create(1, {60, 0}));
    n->removeFromParent(true);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
    scene()->addChild(n);
    seconds(1);
    EXPECT_EQ(n->position().x, 70) << "cleanup dropped it for good";
    n->release();
}

TEST_F(ActionLifecycleTest, AFinishedActionCanRunAgain) {
    Node* n = stagedNode();
    auto* spin = Sequence::create(RotateBy::create(0.25f, 90), Repeat::create(ScaleBy::create(0.25f, 2), 2));
    // Needed because the finished action is run a second time. Each pass takes 0.25 + 2 * 0.25
    // seconds, turns by 90 and scales by 4, so scale goes 2, 8, 32.
    spin->retain();
    n->runAction(spin);
    seconds(0.75);
    EXPECT_EQ(n->rotation(), 180);
    EXPECT_EQ(n->scaleX(), 8);
    n->runAction(spin);
    seconds(0.75);
    EXPECT_EQ(n->rotation(), 270);
    EXPECT_EQ(n->scaleX(), 32);
    spin->release();
}

}  // namespace
}  // namespace tw::test
