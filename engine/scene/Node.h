#pragma once
// The scene-graph node. Parents retain their children; `create()` of every node type
// returns an autoreleased object.
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace tw {

class Action;
class Renderer;
class Scheduler;
class ActionManager;
class NodeGrid;

inline constexpr int kInvalidTag = -1;

class Node : public Ref {
public:
    // Autoreleased.
    static Node* create();
    ~Node() override;

    // A short type name for dumps ("node", "sprite", "layer", ...).
    virtual const char* typeName() const { return "node"; }

    // --- geometry -------------------------------------------------------------
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition({x, y}); }
    void setPositionX(float x) { setPosition({x, position_.y}); }
    void setPositionY(float y) { setPosition({position_.x, y}); }
    Vec2 position() const { return position_; }
    void setAnchorPoint(Vec2 a);
    Vec2 anchorPoint() const { return anchor_; }
    Vec2 anchorPointInPoints() const { return anchorInPoints_; }
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    virtual void setContentSize(Size s);
    Size contentSize() const { return contentSize_; }
    void setScale(float s) { setScaleX(s); setScaleY(s); }
    void setScaleX(float s);
    void setScaleY(float s);
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    // The uniform scale; meaningful when both axes agree (reports x otherwise).
    float scale() const { return scaleX_; }
    // Degrees, clockwise positive.
    void setRotation(float degrees);
    float rotation() const { return rotation_; }

    // --- appearance -----------------------------------------------------------
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // A node put away for good, yet kept in the tree with everything it has (place, tag,
    // visibility, as dumps show them): drawing passes it by, children and all, without
    // asking anything else of it. Hiding would say how the node looks; this says only
    // that nobody can see it any more, so it costs a frame nothing. Touch handlers that
    // ask about visibility still find it visible: whoever put it away keeps fingers off it.
    void setPutAway(bool away) { putAway_ = away; }
    bool isPutAway() const { return putAway_; }
    // What drawing asks before it walks into a node.
    bool isDrawn() const { return visible_ && !putAway_; }
    // Drawn over the frame's margins too, it and its children: where a frame of another
    // shape shows more than the window, everything else stops at the window's edge, so
    // what a screen keeps just out of sight stays so.
    void setReachesMargins(bool reaches) { reachesMargins_ = reaches; }
    bool reachesMargins() const { return reachesMargins_; }
    // Part of the screen's backdrop: where its picture (or colour) reaches one of the
    // window's edges, it carries on past it to the edge of all the frame shows. Implies
    // reaching the margins.
    void setExtendsToMargins(bool extends) {
        extendsToMargins_ = extends;
        if (extends) reachesMargins_ = true;
    }
    bool extendsToMargins() const { return extendsToMargins_; }
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t opacity() const { return opacity_; }
    virtual void setColor(Color3B c) { color_ = c; }
    Color3B color() const { return color_; }

    // --- identity -------------------------------------------------------------
    void setTag(int t) { tag_ = t; }
    int tag() const { return tag_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& name() const { return name_; }

    // --- tree -----------------------------------------------------------------
    void addChild(Node* child);
    void addChild(Node* child, int z);
    void addChild(Node* child, int z, int tag);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void reorderChild(Node* child, int z);
    Node* childByTag(int tag) const;
    Node* childByName(const std::string& name) const;
    // In drawing order (z, then order of arrival), always.
    const std::vector<Node*>& children() const { return children_; }
    Node* parent() const { return parent_; }
    int zOrder() const { return z_; }
    bool isRunning() const { return running_; }

    // --- life cycle -----------------------------------------------------------
    // onEnter/onExit recurse into children; a node that leaves the stage has its
    // actions and schedules paused, and `cleanup` stops them for good.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    virtual void cleanup();

    // --- actions --------------------------------------------------------------
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* actionByTag(int tag) const;
    unsigned numberOfRunningActions() const;

    // --- scheduling -----------------------------------------------------------
    void schedule(ScheduleSelector sel);
    void schedule(ScheduleSelector sel, float interval);
    void schedule(ScheduleSelector sel, float interval, unsigned repeat, float delay);
    void scheduleOnce(ScheduleSelector sel, float delay);
    void unschedule(ScheduleSelector sel);
    void unscheduleAllSelectors();
    bool isScheduled(ScheduleSelector sel) const;
    // The per-frame `update(dt)` call.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // --- transforms -----------------------------------------------------------
    AffineTransform nodeToParentTransform() const;
    AffineTransform parentToNodeTransform() const { return nodeToParentTransform().inverted(); }
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    Vec2 convertToNodeSpaceAR(Vec2 world) const;
    Vec2 convertToWorldSpaceAR(Vec2 local) const;
    // The content rectangle through nodeToParentTransform: what hit tests use.
    Rect boundingBox() const;
    Rect worldBoundingBox() const;

    // --- drawing --------------------------------------------------------------
    // Draws this node and its children: children below 0 first, then itself, then the rest.
    virtual void visit(Renderer& r, const AffineTransform& parentToWorld);
    // Draws only this node's own content with the given node-to-world transform.
    virtual void draw(Renderer& r, const AffineTransform& nodeToWorld);

    unsigned orderOfArrival() const { return arrival_; }

    // --- grid effects -----------------------------------------------------------
    // While a grid is set (a grid effect runs), the node and its children are drawn
    // through it. Retained; null draws the node plainly again.
    void setGrid(NodeGrid* grid);
    NodeGrid* grid() const { return grid_; }

protected:
    Node();
    // Kept for subclasses whose content depends on the transform.
    virtual void transformChanged() {}

    Vec2 position_;
    Vec2 anchor_;
    Vec2 anchorInPoints_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool ignoreAnchor_ = false;
    bool visible_ = true;
    bool putAway_ = false;
    bool reachesMargins_ = false;
    bool extendsToMargins_ = false;
    uint8_t opacity_ = 255;
    Color3B color_;
    int tag_ = kInvalidTag;
    std::string name_;
    int z_ = 0;
    unsigned arrival_ = 0;
    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    bool running_ = false;

private:
    void insertChild(Node* child, int z);
    // Moves `child` (at index `from`, or new when `from` is past the end) to its drawing place.
    void placeInOrder(Node* child, size_t from);
    void detachChild(Node* child, size_t index, bool cleanup);
    void updateAnchorInPoints();
    NodeGrid* grid_ = nullptr;
    mutable AffineTransform cachedTransform_;
    mutable bool transformDirty_ = true;
};

}  // namespace tw
