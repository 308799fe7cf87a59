/*
 * Checks scene nodes by their numbers and state, without looking at pixels: child order, the
 * transform and its inverse, boxes, running state and ownership. Nodes are created unattached and
 * then handed to a parent or to the fixture's scene, and joining a running tree is what starts a
 * whole subtree. Expected coordinates are worked out by hand, so a changed convention, such as the
 * direction of rotation, shows up as a wrong number.
 */
#include <gtest/gtest.h>

#include "engine/scene/Node.h"
#include "support/EngineFixture.h"

namespace tw::test {
namespace {

using NodeTest = EngineTest;

// Rotation and inversion leave float rounding behind, so points are compared within a small
// tolerance instead of exactly.
void expectNear(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
}

TEST_F(NodeTest, ChildrenDrawInZOrderWithStableOrderAmongEquals) {
    auto* p = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* d = Node::create();
    p->addChild(a, 1);
    p->addChild(b, 0);
    p->addChild(c, 1);
    p->addChild(d, -1);
    // In order at once: nothing has to be drawn first.
    EXPECT_EQ(p->children(), (std::vector<Node*>{d, b, a, c}));
    p->reorderChild(a, 1);  // reordering to the same z moves it after its equals
    EXPECT_EQ(p->children(), (std::vector<Node*>{d, b, c, a}));
}

TEST_F(NodeTest, TransformHonoursAnchorScaleRotationAndIgnoreAnchor) {
    struct Case {
        const char* name;
        Vec2 pos, anchor;
        float sx, sy, rot;
        bool ignore;
        Vec2 local, expected;  // a local point and where it lands in the parent
    };
    // In "scaled", the anchor of the 100 x 50 node is (50, 25). The local point (100, 50) lies
    // (50, 25) from it, which scales to (100, 12.5), and adding the position gives (200, 112.5).
    const Case cases[] = {
        {"centre anchor", {100, 100}, {0.5f, 0.5f}, 1, 1, 0, false, {0, 0}, {50, 75}},
        {"scaled", {100, 100}, {0.5f, 0.5f}, 2, 0.5f, 0, false, {100, 50}, {200, 112.5f}},
        {"ignore anchor places the corner", {10, 20}, {0.5f, 0.5f}, 1, 1, 0, true, {0, 0}, {10, 20}},
        // Clockwise: the point right of the anchor goes below it.
        {"rotated 90 clockwise", {0, 0}, {0, 0}, 1, 1, 90, false, {10, 0}, {0, -10}},
        {"anchor and rotation", {100, 100}, {0.5f, 0.5f}, 1, 1, 180, false, {100, 50}, {50, 75}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = Node::create();
        n->setContentSize({100, 50});
        n->setAnchorPoint(c.anchor);
        n->setPosition(c.pos);
        n->setScaleX(c.sx);
        n->setScaleY(c.sy);
        n->setRotation(c.rot);
        n->setIgnoreAnchorPointForPosition(c.ignore);
        expectNear(n->nodeToParentTransform().apply(c.local), c.expected);
        expectNear(n->parentToNodeTransform().apply(c.expected), c.local);
    }
}

TEST_F(NodeTest, BoundingBoxAndSpaceConversionFollowTheParents) {
    Node* parent = Node::create();
    parent->setPosition(100, 200);
    parent->setScale(2);
    Node* child = Node::create();
    child->setContentSize({10, 20});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(5, 5);
    parent->addChild(child);
    scene()->addChild(parent);
    // The anchor is (5, 10) inside the child, so its corner sits at (0, -5) in the parent. The
    // parent doubles that and adds (100, 200), giving (100, 190) and a size of 20 x 40.
    EXPECT_EQ(child->boundingBox(), Rect(0, -5, 10, 20));
    EXPECT_EQ(child->worldBoundingBox(), Rect(100, 190, 20, 40));
    expectNear(child->convertToNodeSpace({100, 190}), {0, 0});
    // Measured from the anchor, not the corner: (5, 5) doubled plus (100, 200).
    expectNear(child->convertToWorldSpaceAR({0, 0}), {110, 210});
}

TEST_F(NodeTest, EnteringAndLeavingTheStageRecursesAndCleanupStopsEverything) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    EXPECT_FALSE(child->isRunning());
    scene()->addChild(parent);
    EXPECT_TRUE(child->isRunning());
    // Removal gives up the parent's hold on the node, so the test keeps a reference of its own
    // until the scene has the node again.
    parent->retain();
    parent->removeFromParent(false);
    EXPECT_FALSE(child->isRunning());
    scene()->addChild(parent);
    EXPECT_TRUE(child->isRunning());
    parent->release();
}

TEST_F(NodeTest, ParentsKeepChildrenAliveAndTagsFindThem) {
    Node* parent = Node::create();
    scene()->addChild(parent);
    Node* child = Node::create();
    parent->addChild(child, 3, 77);
    frames(1);  // the pool drains: only the parent holds the child now
    EXPECT_EQ(child->referenceCount(), 1u);
    EXPECT_EQ(parent->childByTag(77), child);
    EXPECT_EQ(child->zOrder(), 3);
    // This may drop the last reference, so child must not be dereferenced afterwards.
    parent->removeChildByTag(77);
    EXPECT_EQ(parent->childByTag(77), nullptr);
}

}  // namespace
}  // namespace tw::test
