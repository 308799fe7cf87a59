/*
 * Steps retained actions node by node, in the order the nodes entered order_, and within a node in
 * the order they were added. Removal has two stages: an entry is marked and its action stopped at
 * once, but erasing and releasing wait for sweep(). While update() runs, updating_ holds that
 * sweep back to the end, so entries keep their indices during the loops. targets_ and order_ list
 * the same nodes and must change together.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/scene/FrozenScenes.h"
#include "engine/scene/Node.h"

namespace tw {

ActionManager::~ActionManager() { removeAllActions(); }

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    // `paused` counts only for a node not yet listed. A listed one keeps its state, even if all
    // its entries are marked removed and await the sweep.
    auto [it, inserted] = targets_.try_emplace(target);
    if (inserted) {
        it->second.paused = paused;
        order_.push_back(target);
    }
    action->retain();
    // Marked fresh during update(): its loops reread the sizes, so they would otherwise reach this
    // entry in the same frame.
    it->second.actions.push_back({action, false, updating_});
    if (updating_) addedWhileUpdating_ = true;
    // Started last, when the entry is already listed and `it` is no longer needed, so a start that
    // adds further actions finds the tables complete.
    action->startWithTarget(target);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    for (auto& e : it->second.actions) {
        if (e.removed) continue;
        e.removed = true;
        e.action->stop();
    }
    needsSweep_ = true;
    // During update() an erase here would shift the entries its indices point at; the sweep at its
    // end does the work instead.
    if (!updating_) sweep();
}

void ActionManager::removeAction(Action* action) {
    if (!action || !action->originalTarget()) return;
    auto it = targets_.find(action->originalTarget());
    if (it == targets_.end()) return;
    for (auto& e : it->second.actions) {
        if (e.action == action && !e.removed) {
            e.removed = true;
            e.action->stop();
            // Takes out one live entry per call; an action listed twice keeps its second entry.
            break;
        }
    }
    needsSweep_ = true;
    if (!updating_) sweep();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    for (auto& e : it->second.actions) {
        if (!e.removed && e.action->tag() == tag) {
            e.removed = true;
            e.action->stop();
            // Only the earliest added live action with this tag goes; later ones with the same tag
            // keep running.
            break;
        }
    }
    needsSweep_ = true;
    if (!updating_) sweep();
}

Action* ActionManager::actionByTag(int tag, const Node* target) const {
    auto it = targets_.find(target);
    if (it == targets_.end()) return nullptr;
    for (auto& e : it->second.actions)
        if (!e.removed && e.action->tag() == tag) return e.action;
    return nullptr;
}

unsigned ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    auto it = targets_.find(target);
    if (it == targets_.end()) return 0;
    unsigned n = 0;
    // Paused and fresh entries count too: three entries with one marked removed give 2, before and
    // after the sweep.
    for (auto& e : it->second.actions) n += e.removed ? 0 : 1;
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    auto it = targets_.find(target);
    // Nothing is remembered for a node without a list; its next addAction() sets the state from
    // its own argument.
    if (it != targets_.end()) it->second.paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    auto it = targets_.find(target);
    if (it != targets_.end()) it->second.paused = false;
}

void ActionManager::removeAllActions() {
    for (auto& [t, list] : targets_) {
        for (auto& e : list.actions) {
            if (e.removed) continue;
            e.removed = true;
            e.action->stop();
        }
    }
    needsSweep_ = true;
    if (!updating_) sweep();
}

size_t ActionManager::totalActions() const {
    size_t n = 0;
    for (auto& [t, list] : targets_)
        for (auto& e : list.actions) n += e.removed ? 0 : 1;
    return n;
}

void ActionManager::update(float dt) {
    updating_ = true;
    // Index loops throughout: stepping an action may add or remove others.
    for (size_t ti = 0; ti < order_.size(); ++ti) {
        auto it = targets_.find(order_[ti]);
        // The pause is read once per node: a step that pauses its own node still lets the rest of
        // that node's list run this frame.
        if (it == targets_.end() || it->second.paused) continue;
        for (size_t ai = 0; ai < it->second.actions.size(); ++ai) {
            // A copy, since a step that adds to this node may reallocate the vector.
            Entry e = it->second.actions[ai];
            if (e.removed || e.fresh) continue;
            // Asked afresh before every step: a step may freeze its own scene (by asking
            // for another), and nothing of that scene moves after it.
            if (frozen_ && !frozen_->empty() && frozen_->holds(order_[ti])) break;
            // Keep the action alive through its own step (a callback may stop it).
            e.action->retain();
            e.action->step(dt);
            // The step may have added actions to other nodes, which can rehash the table.
            it = targets_.find(order_[ti]);
            if (it != targets_.end()) {
                auto& live = it->second.actions[ai];
                // If the step removed its own action, stop() has already run and must not run
                // again.
                if (!live.removed && e.action->isDone()) {
                    live.removed = true;
                    // Marked first: a stop that calls back into the manager sees it gone.
                    needsSweep_ = true;
                    e.action->stop();
                }
            }
            e.action->release();
            if (it == targets_.end()) break;
        }
    }
    updating_ = false;
    if (addedWhileUpdating_) {
        addedWhileUpdating_ = false;
        for (auto& [t, list] : targets_)
            for (auto& e : list.actions) e.fresh = false;
    }
    sweep();
}

void ActionManager::sweep() {
    if (!needsSweep_) return;
    // Cleared before the work, so that a release below that leads to another removal can set it
    // again and run a sweep of its own.
    needsSweep_ = false;
    std::vector<Action*> toRelease;
    for (auto it = targets_.begin(); it != targets_.end();) {
        auto& acts = it->second.actions;
        for (auto& e : acts)
            if (e.removed) toRelease.push_back(e.action);
        std::erase_if(acts, [](const Entry& e) { return e.removed; });
        if (acts.empty()) {
            // Must come before the map erase, which destroys the key that `it` refers to.
            std::erase(order_, it->first);
            it = targets_.erase(it);
        } else {
            ++it;
        }
    }
    // Released after the tables are consistent: an action's destructor may release a
    // node that has actions of its own.
    for (Action* a : toRelease) a->release();
}

}  // namespace tw
