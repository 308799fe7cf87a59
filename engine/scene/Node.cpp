/*
 * Keeps a tree of retained children and gives each node its place, life cycle and drawing. Adding
 * or removing a child updates the sorted child list and, when the parent is running, sends the
 * child its enter or exit calls. Actions and schedules live in the Stage's managers, keyed by
 * node, and are paused or resumed as the node leaves or enters. Geometry setters just mark the
 * local transform dirty; it is rebuilt on the next request and combined with the ancestors'
 * transforms for world conversions.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/actions/grid/NodeGrid.h"
#include "engine/base/Log.h"
#include "engine/base/StateRegistry.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/Stage.h"

namespace tw {
namespace {
// One counter serves all nodes, so its value orders siblings of equal z by when they were added or
// last reordered.
unsigned g_arrival = 0;

Scheduler& scheduler() { return Stage::instance().scheduler(); }
ActionManager& actions() { return Stage::instance().actionManager(); }
}  // namespace

Node* Node::create() {
    auto* n = new Node();
    n->autorelease();
    return n;
}

Node::Node() = default;

// Children held elsewhere outlive this node, so their parent_ is cleared before the release to
// avoid a dangling pointer. The managers are reached through the Stage and are left alone once it
// no longer exists.
Node::~Node() {
    StateRegistry::nodeDestroyed(this);
    // A node may die with schedules or actions left (it was never cleaned up).
    if (Stage::exists()) {
        scheduler().unscheduleAll(this);
        actions().removeAllActionsFromTarget(this);
    }
    for (Node* c : children_) {
        c->parent_ = nullptr;
        c->release();
    }
    if (grid_) grid_->release();
}

void Node::setPosition(Vec2 p) {
    position_ = p;
    transformDirty_ = true;
}

void Node::setAnchorPoint(Vec2 a) {
    anchor_ = a;
    updateAnchorInPoints();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchor_ = ignore;
    transformDirty_ = true;
}

void Node::setContentSize(Size s) {
    contentSize_ = s;
    updateAnchorInPoints();
}

void Node::updateAnchorInPoints() {
    // The anchor is a fraction of the content size: a 200 x 100 node anchored at (0.5, 0.5) gets
    // (100, 50). This is derived data, so a change to either input must come through here.
    anchorInPoints_ = {contentSize_.width * anchor_.x, contentSize_.height * anchor_.y};
    transformDirty_ = true;
}

void Node::setScaleX(float s) {
    scaleX_ = s;
    transformDirty_ = true;
}

void Node::setScaleY(float s) {
    scaleY_ = s;
    transformDirty_ = true;
}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    transformDirty_ = true;
}

// ---------------------------------------------------------------------------- tree

void Node::addChild(Node* child) { addChild(child, child ? child->z_ : 0); }

void Node::addChild(Node* child, int z) {
    if (!child) return;
    // A node has a single parent_ pointer, so a child must be removed from its old parent before
    // it can be added again.
    if (child->parent_) {
        logError("Node::addChild: the child already has a parent; ignored");
        return;
    }
    insertChild(child, z);
    // The child is already in place when it enters, so its onEnter can use parent(). Under a
    // parent that is off the stage, it enters later, along with that parent.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int z, int tag) {
    if (!child) return;
    // Set before the child is added so that its onEnter already sees the tag.
    child->tag_ = tag;
    addChild(child, z);
}

void Node::insertChild(Node* child, int z) {
    child->retain();
    child->parent_ = this;
    child->z_ = z;
    child->arrival_ = ++g_arrival;
    // An index equal to the size tells placeInOrder that the child is not in the list yet.
    placeInOrder(child, children_.size());
}

// Children are kept in drawing order (z, then arrival) at all times, so what the tree
// looks like never depends on whether a frame was drawn since it changed.
void Node::placeInOrder(Node* child, size_t from) {
    auto drawnBefore = [](const Node* a, const Node* b) {
        return a->z_ < b->z_ || (a->z_ == b->z_ && a->arrival_ < b->arrival_);
    };
    // An existing entry is taken out first; otherwise the child would be listed twice and the
    // search would run over a list that is out of order.
    if (from < children_.size()) children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(from));
    // With children at z 0, 0 and 1, a newly arrived child at z 0 goes to index 2, after its
    // equals and before the 1.
    auto at = std::upper_bound(children_.begin(), children_.end(), child, drawnBefore);
    children_.insert(at, child);
}

// The order matters: the exit calls and cleanup run while the child still has its parent, and the
// release comes last because it may destroy the child. The caller passes the child's current
// index.
void Node::detachChild(Node* child, size_t index, bool doCleanup) {
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup) child->cleanup();
    child->parent_ = nullptr;
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    child->release();
}

void Node::removeChild(Node* child, bool doCleanup) {
    if (!child) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    detachChild(child, static_cast<size_t>(it - children_.begin()), doCleanup);
}

void Node::removeChildByTag(int tag, bool doCleanup) { removeChild(childByTag(tag), doCleanup); }

// Taking children from the back removes them in reverse drawing order and leaves the others
// unshifted.
void Node::removeAllChildren(bool doCleanup) {
    while (!children_.empty()) detachChild(children_.back(), children_.size() - 1, doCleanup);
}

// The parent may hold the last reference, so this node can be destroyed by the time the call
// returns.
void Node::removeFromParent(bool doCleanup) {
    if (parent_) parent_->removeChild(this, doCleanup);
}

void Node::reorderChild(Node* child, int z) {
    if (!child || child->parent_ != this) return;
    child->z_ = z;
    // A fresh arrival number moves the child in front of siblings with the same z, even when its
    // own z did not change.
    child->arrival_ = ++g_arrival;
    placeInOrder(child, static_cast<size_t>(std::find(children_.begin(), children_.end(), child) - children_.begin()));
}

// Tags need not be unique; the first match in drawing order wins, and null means there is none.
Node* Node::childByTag(int tag) const {
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::childByName(const std::string& name) const {
    for (Node* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

// ----------------------------------------------------------------------- life cycle

void Node::onEnter() {
    running_ = true;
    // Children may be added or removed by a child's onEnter: iterate by index over a
    // snapshot count.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->onEnter();
    // Actions and schedules added while the node was off the stage were started paused; this sets
    // them going.
    resumeSchedulerAndActions();
}

void Node::onEnterTransitionDidFinish() {
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->onExitTransitionDidStart();
}

// Pauses without removing anything, so a node taken out with cleanup off can carry on when it
// enters again.
void Node::onExit() {
    pauseSchedulerAndActions();
    running_ = false;
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->onExit();
}

// Drops the actions and schedules of the whole subtree, so a node added back later has to start
// them anew.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->cleanup();
}

// -------------------------------------------------------------------------- actions

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // The last argument asks for a paused start while the node is off the stage; onEnter resumes
    // it.
    actions().addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { actions().removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { actions().removeAction(action); }
void Node::stopActionByTag(int tag) { actions().removeActionByTag(tag, this); }
Action* Node::actionByTag(int tag) const { return actions().actionByTag(tag, this); }
unsigned Node::numberOfRunningActions() const { return actions().numberOfRunningActionsInTarget(this); }

// ----------------------------------------------------------------------- scheduling

void Node::schedule(ScheduleSelector sel) { schedule(sel, 0, kRepeatForever, 0); }
void Node::schedule(ScheduleSelector sel, float interval) { schedule(sel, interval, kRepeatForever, 0); }
void Node::schedule(ScheduleSelector sel, float interval, unsigned repeat, float delay) {
    scheduler().schedule(this, sel, interval, repeat, delay, !running_);
}
void Node::scheduleOnce(ScheduleSelector sel, float delay) { schedule(sel, 0, 0, delay); }
void Node::unschedule(ScheduleSelector sel) { scheduler().unschedule(this, sel); }
void Node::unscheduleAllSelectors() { scheduler().unscheduleAll(this); }
bool Node::isScheduled(ScheduleSelector sel) const { return scheduler().isScheduled(this, sel); }
void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }
void Node::scheduleUpdateWithPriority(int priority) { scheduler().scheduleUpdate(this, priority, !running_); }
void Node::unscheduleUpdate() { scheduler().unscheduleUpdate(this); }
void Node::update(float) {}

void Node::pauseSchedulerAndActions() {
    scheduler().pauseTarget(this);
    actions().pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    scheduler().resumeTarget(this);
    actions().resumeTarget(this);
}

// ----------------------------------------------------------------------- transforms

AffineTransform Node::nodeToParentTransform() const {
    // Code that changes position, scale, rotation or anchor without setting transformDirty_ would
    // keep getting the old matrix here.
    if (!transformDirty_) return cachedTransform_;
    float x = position_.x, y = position_.y;
    // Here the position places the node's corner, not its anchor, so the anchor offset is added
    // now and taken off again below. At scale 1 with position (10, 20) and anchor offset (50, 50),
    // x becomes 60 and tx ends at 10. At scale 2, tx ends at -40, since scaling still works about
    // the anchor.
    if (ignoreAnchor_) {
        x += anchorInPoints_.x;
        y += anchorInPoints_.y;
    }
    // Clockwise degrees in a y-up space.
    double rad = -static_cast<double>(rotation_) * std::numbers::pi / 180.0;
    float c = 1, s = 0;
    // An unrotated node skips the trigonometry and keeps exact values.
    if (rotation_ != 0) {
        c = static_cast<float>(std::cos(rad));
        s = static_cast<float>(std::sin(rad));
    }
    // Scale applies before rotation. At 90 degrees c is about 0 and s is -1, so the node's x axis
    // points down, a clockwise quarter turn.
    AffineTransform t{c * scaleX_, s * scaleX_, -s * scaleY_, c * scaleY_, x, y};
    if (anchorInPoints_.x != 0 || anchorInPoints_.y != 0) {
        // Shifts the origin so that the anchor point, once scaled and rotated, lands exactly on
        // (x, y).
        t.tx -= t.a * anchorInPoints_.x + t.c * anchorInPoints_.y;
        t.ty -= t.b * anchorInPoints_.x + t.d * anchorInPoints_.y;
    }
    cachedTransform_ = t;
    transformDirty_ = false;
    return t;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // Each step applies the transform gathered so far first and the ancestor's second. The product
    // is not cached, so a call costs one multiplication per ancestor.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform().after(t);
    return t;
}

Vec2 Node::convertToNodeSpace(Vec2 world) const { return worldToNodeTransform().apply(world); }
Vec2 Node::convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }
// Measured from the anchor instead of the corner: local (70, 60) with an anchor offset of (50, 50)
// gives (20, 10).
Vec2 Node::convertToNodeSpaceAR(Vec2 world) const { return convertToNodeSpace(world) - anchorInPoints_; }
Vec2 Node::convertToWorldSpaceAR(Vec2 local) const { return convertToWorldSpace(local + anchorInPoints_); }

Rect Node::boundingBox() const {
    return nodeToParentTransform().applyRect({0, 0, contentSize_.width, contentSize_.height});
}

Rect Node::worldBoundingBox() const {
    return nodeToWorldTransform().applyRect({0, 0, contentSize_.width, contentSize_.height});
}

// -------------------------------------------------------------------------- drawing

void Node::visit(Renderer& r, const AffineTransform& parentToWorld) {
    if (!isDrawn()) return;
    // This local lives until visit returns, so it covers the children and the grid path as well as
    // the node's own drawing.
    MarginsOpen margins(r, reachesMargins_);
    // A true result means the grid has dealt with the drawing; on false the node is drawn plainly
    // below.
    if (grid_ && grid_->drawThrough(*this, r, parentToWorld)) return;
    const AffineTransform world = parentToWorld.after(nodeToParentTransform());
    // Both loops share the index and rely on the children being sorted by z. With z values -1, 0
    // and 2, one child is drawn, then the node itself, then the other two.
    size_t i = 0;
    for (; i < children_.size() && children_[i]->z_ < 0; ++i) children_[i]->visit(r, world);
    draw(r, world);
    for (; i < children_.size(); ++i) children_[i]->visit(r, world);
}

void Node::draw(Renderer&, const AffineTransform&) {}

void Node::setGrid(NodeGrid* grid) {
    if (grid == grid_) return;
    // The new grid is retained before the old one is released, so it survives even if the old grid
    // held the last reference to it.
    if (grid) grid->retain();
    if (grid_) grid_->release();
    grid_ = grid;
}

}  // namespace tw
