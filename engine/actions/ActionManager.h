#pragma once
// Holds the running actions of every node and steps them once per frame.
#include <unordered_map>
#include <cstddef>
#include <vector>

namespace tw {

class Action;
class FrozenScenes;
class Node;

class ActionManager {
public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Retains the action and starts it on the target. Actions added while the manager
    // steps are first stepped on the next frame.
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    Action* actionByTag(int tag, const Node* target) const;
    unsigned numberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void removeAllActions();
    size_t totalActions() const;

    void update(float dt);

    // The scenes whose nodes update() passes over (the stage's, see FrozenScenes.h):
    // their actions stand still while frozen. Null: none.
    void setFrozenScenes(const FrozenScenes* frozen) { frozen_ = frozen; }

private:
    struct Entry {
        Action* action;
        bool removed = false;
        bool fresh = false;
    };
    struct TargetActions {
        std::vector<Entry> actions;
        bool paused = false;
    };
    void sweep();

    std::unordered_map<const Node*, TargetActions> targets_;
    std::vector<const Node*> order_;  // targets in the order they first got an action
    bool updating_ = false;
    bool needsSweep_ = false;
    bool addedWhileUpdating_ = false;
    const FrozenScenes* frozen_ = nullptr;
};

}  // namespace tw
