/*
 * Keeps a list of observers and calls those that match a posted name and sender, in the order they
 * were added. Posting works on a copy of the matching entries, so observers can come and go while
 * it runs. Entries leave through drop, which flags them before releasing their targets, and
 * postNotification checks that flag before each call. The list has no lock.
 */
#include "engine/platform/NotificationCenter.h"

#include <algorithm>

namespace tw {

NotificationCenter& NotificationCenter::instance() {
    static NotificationCenter centre;
    return centre;
}

void NotificationCenter::drop(std::vector<std::shared_ptr<Observer>>::iterator first) {
    // Taken out of the list before any target is released: a target's destructor may
    // come back here to remove itself.
    std::vector<std::shared_ptr<Observer>> gone(std::make_move_iterator(first),
                                                std::make_move_iterator(observers_.end()));
    observers_.erase(first, observers_.end());
    for (auto& o : gone) o->removed = true;
    for (auto& o : gone) o->target.reset();
}

// A count of 1 is the observer entry's own reference, so nobody else holds that target and the
// entry goes.
void NotificationCenter::prune() {
    drop(std::stable_partition(observers_.begin(), observers_.end(), [](const auto& o) {
        return !o->removed && o->target && o->target->referenceCount() > 1;
    }));
}

// A null target or selector is ignored silently. Repeating a target, selector and name adds no
// second entry but replaces the sender: first S, then null, widens the entry from S to any sender.
void NotificationCenter::addObserver(Ref* target, CallObjectSelector selector, const std::string& name, Ref* sender) {
    if (!target || !selector) return;
    prune();
    for (auto& o : observers_)
        if (o->target.get() == target && o->selector == selector && o->name == name) {
            o->sender = sender;
            return;
        }
    auto o = std::make_shared<Observer>();
    o->target = RefPtr<Ref>::retain(target);
    o->selector = selector;
    o->name = name;
    // Not retained: the pointer is only compared with the posted object, never followed.
    o->sender = sender;
    observers_.push_back(std::move(o));
}

void NotificationCenter::removeObserver(Ref* target, const std::string& name) {
    drop(std::stable_partition(observers_.begin(), observers_.end(), [&](const auto& o) {
        return !(o->target.get() == target && o->name == name);
    }));
    prune();
}

size_t NotificationCenter::removeAllObservers(Ref* target) {
    size_t before = observers_.size();
    drop(std::stable_partition(observers_.begin(), observers_.end(),
                               [&](const auto& o) { return o->target.get() != target; }));
    // Counted before prune, so stale entries of other targets are not included in the result.
    size_t removed = before - observers_.size();
    prune();
    return removed;
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    prune();
    // Holds the object until the last observer has returned, even if one of them releases it.
    RefPtr<Ref> keep = RefPtr<Ref>::retain(object);
    std::vector<std::shared_ptr<Observer>> now;
    // An entry without a sender hears every object; one with a sender hears only that one.
    // Observers added during the calls wait for the next post.
    for (auto& o : observers_)
        if (o->name == name && (!o->sender || o->sender == object)) now.push_back(o);
    for (auto& o : now) {
        if (o->removed || !o->target) continue;
        RefPtr<Ref> target = o->target;  // the observer may remove itself while called
        (target.get()->*o->selector)(object);
    }
}

// Being const it cannot prune, so it applies the same test and leaves stale entries in place.
size_t NotificationCenter::observerCount(const std::string& name) const {
    return static_cast<size_t>(std::count_if(observers_.begin(), observers_.end(), [&](const auto& o) {
        return !o->removed && o->name == name && o->target && o->target->referenceCount() > 1;
    }));
}

void NotificationCenter::clear() { drop(observers_.begin()); }

}  // namespace tw
