/*
 * Delivers back and menu key presses to receivers in list order, and lets a receiver change the
 * list from inside its callback. A depth counter tells whether a dispatch is running: outside one,
 * changes apply at once; inside one, they wait until the outermost dispatch ends, so the list
 * being walked keeps its shape. A receiver that is also a Ref is held by one reference until its
 * entry goes.
 */
#include "engine/input/KeypadDispatcher.h"

#include <algorithm>

#include "engine/base/Ref.h"

namespace tw {

KeypadDispatcher::~KeypadDispatcher() { clearEverything(); }

void KeypadDispatcher::addReceiver(KeypadReceiver* receiver) {
    if (!receiver) return;
    Ref* keep = dynamic_cast<Ref*>(receiver);
    // Taken even for a queued add, so the receiver stays alive until `insert` takes the reference
    // over or gives it back.
    if (keep) keep->retain();
    if (depth_ > 0) {
        pending_.push_back({true, receiver, keep});
        return;
    }
    insert(receiver, keep);
}

void KeypadDispatcher::insert(KeypadReceiver* r, Ref* keep) {
    for (const auto& e : receivers_) {
        if (e.receiver == r) {
            // The existing entry holds its own reference, so the second one is surplus.
            if (keep) keep->release();
            return;
        }
    }
    receivers_.push_back({r, keep, false});
}

void KeypadDispatcher::removeReceiver(KeypadReceiver* receiver) {
    if (!receiver) return;
    if (depth_ > 0) {
        // The mark silences the receiver for the rest of the dispatch, while its entry and
        // reference last until the end.
        for (auto& e : receivers_)
            if (e.receiver == receiver) e.removed = true;
        pending_.push_back({false, receiver, nullptr});
        return;
    }
    erase(receiver);
}

void KeypadDispatcher::erase(KeypadReceiver* r) {
    for (auto it = receivers_.begin(); it != receivers_.end(); ++it) {
        if (it->receiver != r) continue;
        Ref* keep = it->keep;
        receivers_.erase(it);
        // Last: the release may destroy the receiver.
        if (keep) keep->release();
        return;
    }
}

bool KeypadDispatcher::isRegistered(const KeypadReceiver* receiver) const {
    bool on = std::any_of(receivers_.begin(), receivers_.end(),
                          [&](const Entry& e) { return e.receiver == receiver && !e.removed; });
    // The last queued change wins: removed and then added again counts as registered.
    for (const auto& p : pending_)
        if (p.receiver == receiver) on = p.add;
    return on && !clearPending_;
}

void KeypadDispatcher::removeAll() {
    if (depth_ > 0) {
        for (auto& e : receivers_) e.removed = true;
        clearPending_ = true;
        return;
    }
    clearEverything();
}

void KeypadDispatcher::clearEverything() {
    // Both lists are emptied before the first release, since a destructor may call back into the
    // dispatcher.
    std::vector<Ref*> keeps;
    for (auto& e : receivers_)
        if (e.keep) keeps.push_back(e.keep);
    for (auto& p : pending_)
        if (p.keep) keeps.push_back(p.keep);
    receivers_.clear();
    pending_.clear();
    for (Ref* k : keeps) k->release();
}

void KeypadDispatcher::applyPending() {
    if (clearPending_) {
        clearPending_ = false;
        clearEverything();
        return;
    }
    while (!pending_.empty()) {
        // Moved out first, so that code run by a release in `erase` cannot alter the vector being
        // walked.
        std::vector<Pending> ops;
        ops.swap(pending_);
        for (const auto& p : ops) {
            if (p.add)
                insert(p.receiver, p.keep);
            else
                erase(p.receiver);
        }
    }
}

void KeypadDispatcher::dispatchBackKey() { dispatch(true); }
void KeypadDispatcher::dispatchMenuKey() { dispatch(false); }

void KeypadDispatcher::dispatch(bool back) {
    ++depth_;
    // No entry is added or erased while depth_ > 0.
    for (size_t i = 0; i < receivers_.size(); ++i) {
        if (receivers_[i].removed) continue;
        // Only receivers that are Refs can be passed over.
        if (passedOver_ && receivers_[i].keep && passedOver_(receivers_[i].keep)) continue;
        if (back)
            receivers_[i].receiver->keyBackClicked();
        else
            receivers_[i].receiver->keyMenuClicked();
    }
    // A nested dispatch leaves the queue to the outermost one, whose loop is still running.
    if (--depth_ == 0) applyPending();
}

}  // namespace tw
