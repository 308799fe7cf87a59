/*
 * Checks that callback actions pass the right arguments, hold references to what they use, and
 * tolerate callbacks that alter the running actions. Callbacks write into a listener or into
 * captured locals, and the tests read these after stepping frames. Those locals must therefore
 * outlive the actions that refer to them.
 */
#include <vector>

#include "ActionTestSupport.h"

namespace tw::test {
namespace {

using CallActionTest = ActionTest;

// Stores the arguments of each callback form in call order, so a test can check both the values
// and how often a call came. It derives from Ref because member callbacks keep a reference to
// their target.
class Listener : public Ref {
public:
    static Listener* create() {
        auto* l = new Listener();
        l->autorelease();
        return l;
    }
    void plain() { ++plainCalls; }
    void withNode(Node* n) { nodes.push_back(n); }
    void withNodeAndData(Node* n, void* d) {
        nodes.push_back(n);
        data.push_back(d);
    }
    void withObject(Ref* o) { objects.push_back(o); }
    int plainCalls = 0;
    std::vector<Node*> nodes;
    std::vector<void*> data;
    std::vector<Ref*> objects;
};

TEST_F(CallActionTest, CallbacksGetTheirNodeDataAndObject) {
    Node* a = stagedNode();
    Node* b = stagedNode();
    auto* l = Listener::create();
    auto keep = RefPtr<Listener>::retain(l);  // as a scene keeps its layer
    int payload = 7;
    auto* object = Node::create();
    Node* seenByFunction = nullptr;
    // All three parts are instants, so they run in one frame. Two of them pass the node, which is
    // why a appears twice in the list.
    a->runAction(Sequence::create({
        CallFunc::create(l, callSelector(&Listener::plain)),
        CallFuncN::create(l, callNodeSelector(&Listener::withNode)),
        CallFuncND::create(l, callNodeDataSelector(&Listener::withNodeAndData), &payload),
    }));
    // The delay holds b's callbacks back past the first frame, so the object list is still empty
    // at the first check.
    b->runAction(Sequence::create({
        DelayTime::create(0.1f),
        CallFuncO::create(l, callObjectSelector(&Listener::withObject), object),
        CallFuncN::create([&](Node* n) { seenByFunction = n; }),
    }));
    frames(1);
    EXPECT_EQ(l->plainCalls, 1);
    EXPECT_EQ(l->nodes, (std::vector<Node*>{a, a}));
    EXPECT_EQ(l->data, std::vector<void*>{&payload});
    EXPECT_TRUE(l->objects.empty());
    seconds(0.1);
    EXPECT_EQ(l->objects, std::vector<Ref*>{object});
    EXPECT_EQ(seenByFunction, b);
}

// The object of a CallFuncO and the target of a member callback outlive the frame they
// were made in, for as long as the action exists.
TEST_F(CallActionTest, CallbackTargetsAndObjectsAreKeptWhileTheActionLives) {
    Node* n = stagedNode();
    auto* l = Listener::create();
    auto* object = Node::create();
    // Baselines are taken before the action exists, so the checks below measure only the
    // references it adds.
    const uint32_t objectRefs = object->referenceCount();
    const uint32_t listenerRefs = l->referenceCount();
    n->runAction(Sequence::create(DelayTime::create(0.5f),
                                  CallFuncO::create(l, callObjectSelector(&Listener::withObject), object)));
    EXPECT_EQ(object->referenceCount(), objectRefs + 1);
    EXPECT_EQ(l->referenceCount(), listenerRefs + 1);
    // The test's own references let both objects be read after the action has ended. Each then has
    // three: creation, action and test. The pool drops the first and the finished action the
    // second, leaving 1.
    l->retain();
    object->retain();
    seconds(0.5);  // the pool has dropped the creation references by now
    EXPECT_EQ(l->objects, std::vector<Ref*>{object});
    EXPECT_EQ(object->referenceCount(), 1u);
    EXPECT_EQ(l->referenceCount(), 1u);
    object->release();
    l->release();
}

TEST_F(CallActionTest, NothingToCallIsAnErrorAndNoAction) {
    LogCapture log;
    auto* l = Listener::create();
    // Each call lacks a target, a selector or a function. Every one must return null and log one
    // line, giving six in total.
    EXPECT_EQ(CallFunc::create(nullptr, callSelector(&Listener::plain)), nullptr);
    EXPECT_EQ(CallFunc::create(l, nullptr), nullptr);
    EXPECT_EQ(CallFunc::create(std::function<void()>{}), nullptr);
    EXPECT_EQ(CallFuncN::create(nullptr, callNodeSelector(&Listener::withNode)), nullptr);
    EXPECT_EQ(CallFuncND::create(nullptr, callNodeDataSelector(&Listener::withNodeAndData), nullptr), nullptr);
    EXPECT_EQ(CallFuncO::create(nullptr, callObjectSelector(&Listener::withObject), l), nullptr);
    EXPECT_EQ(log.count("no action made"), 6u);
}

// A callback may stop its own sequence, remove its node, or start actions on many
// other nodes; the sequence stops cleanly where it is.
TEST_F(CallActionTest, CallbacksThatChangeTheActionsAroundThem) {
    Node* n = stagedNode();
    // The callback removes the very sequence that is calling it, so the sequence must notice the
    // stop before going on to the move.
    n->runAction(Sequence::create({CallFunc::create([&] { n->stopAllActions(); }),
                                   MoveBy::create(1, {100, 0})}));
    frames(2);
    EXPECT_EQ(n->position().x, 10) << "the move after the stop never ran";
    EXPECT_EQ(n->numberOfRunningActions(), 0u);

    Node* doomed = stagedNode();
    int after = 0;
    // The node leaves the scene in the first part of the first round. Neither the second part nor
    // the two remaining rounds may follow, so the counter stays 0 and only n is left as a child.
    doomed->runAction(Repeat::create(Sequence::create({CallFunc::create([&] { doomed->removeFromParent(); }),
                                                       CallFunc::create([&] { ++after; })}),
                                     3));
    frames(2);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(scene()->children().size(), 1u);

    std::vector<Node*> others;
    // Adds 200 actions while the manager is in the middle of a step, so its bookkeeping must cope
    // with growing during the walk.
    n->runAction(CallFunc::create([&] {
        for (int i = 0; i < 200; ++i) {
            Node* o = Node::create();
            scene()->addChild(o);
            // Lasts exactly one frame: x is still 0 in the frame that adds it, then 1 and finished
            // in the next.
            o->runAction(MoveBy::create(1.0f / 60, {1, 0}));
            others.push_back(o);
        }
    }));
    frames(1);
    ASSERT_EQ(others.size(), 200u);
    EXPECT_EQ(others.front()->position().x, 0) << "actions added during a frame start on the next";
    frames(1);
    for (Node* o : others) EXPECT_EQ(o->position().x, 1);
    EXPECT_EQ(Director::instance().actionManager().totalActions(), 0u);
}

}  // namespace
}  // namespace tw::test
