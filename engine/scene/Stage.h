#pragma once
// What the scene graph needs of the loop that runs it: the scheduler and the action
// manager that drive nodes, the dispatchers layers and menus sign up with, the window
// and its frame scale that layouts and offscreen targets read, and the renderer render
// textures draw into. The director owns the loop and keeps the stage told; until it
// does, the stage holds the default view and a renderer that draws nothing.
#include <memory>

#include "engine/base/Geometry.h"
#include "engine/base/ViewFit.h"
#include "engine/scene/FrozenScenes.h"

namespace tw {

class ActionManager;
class KeypadDispatcher;
class Node;
class Renderer;
class Scheduler;
class TouchDispatcher;

class Stage {
public:
    static Stage& instance();
    static bool exists();
    // Drops every touch and key receiver, every action and every schedule, then drains
    // the autorelease pool; the stage itself stays.
    void clear();
    // Destroys the stage: the next instance() starts with nothing registered.
    static void reset();

    Scheduler& scheduler() { return *scheduler_; }
    ActionManager& actionManager() { return *actions_; }
    TouchDispatcher& touchDispatcher() { return *touches_; }
    KeypadDispatcher& keypadDispatcher() { return *keypad_; }

    // The scenes being replaced (see FrozenScenes.h): the director says which whenever
    // the running scene or its pending replacement changes; an empty list thaws all.
    // The scheduler, the action manager and both dispatchers pass them over.
    void setFrozenScenes(std::vector<const Node*> roots) { frozen_.set(std::move(roots)); }
    const FrozenScenes& frozenScenes() const { return frozen_; }

    void setViewFit(const ViewFit& fit) { fit_ = fit; }
    // The window in points, and frame pixels per point.
    Size winSize() const { return fit_.window; }
    float contentScale() const { return fit_.scale; }
    const ViewFit& viewFit() const { return fit_; }
    // The window points the frame shows: the window and any margins beside it.
    Rect visibleRect() const { return fit_.visible(); }

    // Never null: the null backend until a real one is installed.
    Renderer& renderer() const { return *renderer_; }
    bool hasRenderer() const { return hasRenderer_; }
    // Null puts the null backend back.
    void setRenderer(std::unique_ptr<Renderer> r);

    ~Stage();

private:
    Stage();

    // First: the services below hold on to it.
    FrozenScenes frozen_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actions_;
    std::unique_ptr<TouchDispatcher> touches_;
    std::unique_ptr<KeypadDispatcher> keypad_;
    std::unique_ptr<Renderer> renderer_;
    bool hasRenderer_ = false;
    ViewFit fit_;
};

}  // namespace tw
