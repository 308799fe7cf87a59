/*
 * Feeds finger events from the host to registered receivers and keeps a record of each finger from
 * going down to being lifted or cancelled. An event is completed with both coordinate systems,
 * matched by id to its live touches, then delivered finger by finger to the targeted receivers;
 * what nobody swallowed goes as one set to the all-at-once receivers. While the depth counter is
 * above zero, both receiver lists keep their shape: additions and removals wait in a queue, which
 * the outermost delivery replays in order as it ends. Receiver references are taken when
 * registration is requested and given back only after the entry has left its list.
 */
#include "engine/input/TouchDispatcher.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace tw {
namespace {

template <class T>
void eraseValue(std::vector<T*>& v, const T* value) {
    v.erase(std::remove(v.begin(), v.end(), value), v.end());
}

// Sorts by priority, then by registration number: priority -1 with order 7 comes before priority 0
// with order 2, and two entries of priority 0 keep the order they were registered in.
template <class Entry>
bool before(const Entry& a, const Entry& b) {
    return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
}

}  // namespace

TouchDispatcher::TouchDispatcher() = default;

TouchDispatcher::~TouchDispatcher() { clearEverything(); }

// ------------------------------------------------------------------ registration

void TouchDispatcher::addTargetedReceiver(TargetedTouchReceiver* receiver, int priority, bool swallows) {
    if (!receiver) return;
    // A receiver that is not a Ref gives null here, so the registration does not keep it alive and
    // it must stay valid until it is unregistered.
    Ref* keep = dynamic_cast<Ref*>(receiver);
    // Retained before the queueing decision, so a receiver whose registration waits for the
    // dispatch to end is still alive when it is applied.
    if (keep) keep->retain();
    if (depth_ > 0) {
        pending_.push_back({Pending::Op::AddTargeted, receiver, keep, priority, swallows});
        return;
    }
    insertTargeted(receiver, keep, priority, swallows);
}

void TouchDispatcher::addAllAtOnceReceiver(AllAtOnceTouchReceiver* receiver, int priority) {
    if (!receiver) return;
    Ref* keep = dynamic_cast<Ref*>(receiver);
    if (keep) keep->retain();
    if (depth_ > 0) {
        pending_.push_back({Pending::Op::AddAllAtOnce, receiver, keep, priority, false});
        return;
    }
    insertAllAtOnce(receiver, keep, priority);
}

void TouchDispatcher::insertTargeted(TargetedTouchReceiver* r, Ref* keep, int priority, bool swallows) {
    for (const auto& e : targeted_) {
        if (e.receiver == r) {
            logError("TouchDispatcher: a targeted receiver registered twice; the first registration stays");
            // The caller already retained for this attempt; the first registration has its own
            // reference, so this extra one is given back.
            if (keep) keep->release();
            return;
        }
    }
    Targeted entry{r, keep, priority, swallows, nextOrder_++, false, {}};
    // The new entry has the highest order so far, so it lands behind its equals: with priorities
    // 0, 0, 5 in the list, another 0 goes in at index 2.
    auto at = std::upper_bound(targeted_.begin(), targeted_.end(), entry, before<Targeted>);
    targeted_.insert(at, std::move(entry));
}

void TouchDispatcher::insertAllAtOnce(AllAtOnceTouchReceiver* r, Ref* keep, int priority) {
    for (const auto& e : allAtOnce_) {
        if (e.receiver == r) {
            logError(
                "TouchDispatcher: an all-at-once receiver registered twice; the first registration stays");
            if (keep) keep->release();
            return;
        }
    }
    AllAtOnce entry{r, keep, priority, nextOrder_++, false};
    auto at = std::upper_bound(allAtOnce_.begin(), allAtOnce_.end(), entry, before<AllAtOnce>);
    allAtOnce_.insert(at, entry);
}

void TouchDispatcher::removeReceiver(TargetedTouchReceiver* receiver) {
    if (!receiver) return;
    if (depth_ > 0) {
        // The flag silences the receiver at once, while the entry itself stays in place because a
        // running dispatch is walking the list by index. The queued operation erases it later and
        // releases its reference.
        for (auto& e : targeted_)
            if (e.receiver == receiver) e.removed = true;
        // Queued even when no entry matched, because the receiver may have been added earlier in
        // the same dispatch; replayed in order, that add is then undone.
        pending_.push_back({Pending::Op::RemoveTargeted, receiver, nullptr, 0, false});
        return;
    }
    eraseTargeted(receiver);
}

void TouchDispatcher::removeReceiver(AllAtOnceTouchReceiver* receiver) {
    if (!receiver) return;
    if (depth_ > 0) {
        for (auto& e : allAtOnce_)
            if (e.receiver == receiver) e.removed = true;
        pending_.push_back({Pending::Op::RemoveAllAtOnce, receiver, nullptr, 0, false});
        return;
    }
    eraseAllAtOnce(receiver);
}

void TouchDispatcher::eraseTargeted(TargetedTouchReceiver* r) {
    for (auto it = targeted_.begin(); it != targeted_.end(); ++it) {
        if (it->receiver != r) continue;
        Ref* keep = it->keep;
        targeted_.erase(it);
        // Last: the release may destroy the receiver, whose destructor may call back in.
        if (keep) keep->release();
        return;
    }
}

void TouchDispatcher::eraseAllAtOnce(AllAtOnceTouchReceiver* r) {
    for (auto it = allAtOnce_.begin(); it != allAtOnce_.end(); ++it) {
        if (it->receiver != r) continue;
        Ref* keep = it->keep;
        allAtOnce_.erase(it);
        if (keep) keep->release();
        return;
    }
}

bool TouchDispatcher::isRegistered(const TargetedTouchReceiver* receiver) const {
    // Starts from the entries not marked as removed, then replays the queue on top, so the last
    // waiting operation decides. Remove followed by add during one dispatch gives true.
    bool on = std::any_of(targeted_.begin(), targeted_.end(),
                          [&](const Targeted& e) { return e.receiver == receiver && !e.removed; });
    for (const auto& p : pending_) {
        if (p.receiver != receiver) continue;
        // The operation is checked as well as the pointer, since the queue holds both kinds of
        // receiver as untyped pointers.
        if (p.op == Pending::Op::AddTargeted) on = true;
        if (p.op == Pending::Op::RemoveTargeted) on = false;
    }
    // A waiting clear outweighs the queue, because applyPending then empties everything instead of
    // replaying it.
    return on && !clearPending_;
}

bool TouchDispatcher::isRegistered(const AllAtOnceTouchReceiver* receiver) const {
    bool on = std::any_of(allAtOnce_.begin(), allAtOnce_.end(),
                          [&](const AllAtOnce& e) { return e.receiver == receiver && !e.removed; });
    for (const auto& p : pending_) {
        if (p.receiver != receiver) continue;
        if (p.op == Pending::Op::AddAllAtOnce) on = true;
        if (p.op == Pending::Op::RemoveAllAtOnce) on = false;
    }
    return on && !clearPending_;
}

void TouchDispatcher::applyPending() {
    if (clearPending_) {
        // Reset before clearing, so that a destructor calling back in during the releases no
        // longer finds a clear waiting.
        clearPending_ = false;
        clearEverything();
        return;
    }
    // Applying may release receivers whose destructors register or unregister: take
    // the list first and loop until nothing new arrives.
    while (!pending_.empty()) {
        std::vector<Pending> ops;
        ops.swap(pending_);
        for (const auto& p : ops) {
            switch (p.op) {
                case Pending::Op::AddTargeted:
                    // The cast must name the same type the pointer had when it was queued, as a
                    // void pointer carries no base class adjustment.
                    insertTargeted(static_cast<TargetedTouchReceiver*>(p.receiver), p.keep, p.priority,
                                   p.swallows);
                    break;
                case Pending::Op::AddAllAtOnce:
                    insertAllAtOnce(static_cast<AllAtOnceTouchReceiver*>(p.receiver), p.keep, p.priority);
                    break;
                case Pending::Op::RemoveTargeted:
                    eraseTargeted(static_cast<TargetedTouchReceiver*>(p.receiver));
                    break;
                case Pending::Op::RemoveAllAtOnce:
                    eraseAllAtOnce(static_cast<AllAtOnceTouchReceiver*>(p.receiver));
                    break;
            }
        }
    }
}

void TouchDispatcher::removeAll() {
    if (depth_ > 0) {
        for (auto& e : targeted_) e.removed = true;
        for (auto& e : allAtOnce_) e.removed = true;
        // Muting makes the running dispatch stop offering these fingers to targeted receivers and
        // filter them out of the set for the others.
        for (auto& t : live_) t->muted_ = true;
        clearPending_ = true;
        return;
    }
    clearEverything();
}

// Collects the references first, empties all lists, and releases last. A receiver destroyed by its
// release may unregister itself, and then finds consistent, empty lists rather than one being
// iterated.
void TouchDispatcher::clearEverything() {
    std::vector<Ref*> keeps;
    for (auto& e : targeted_)
        if (e.keep) keeps.push_back(e.keep);
    for (auto& e : allAtOnce_)
        if (e.keep) keeps.push_back(e.keep);
    // Adds still waiting hold a reference too.
    for (auto& p : pending_)
        if (p.keep) keeps.push_back(p.keep);
    targeted_.clear();
    allAtOnce_.clear();
    pending_.clear();
    live_.clear();
    for (Ref* k : keeps) k->release();
}

// ---------------------------------------------------------------------- events

void TouchDispatcher::setDispatchEnabled(bool on) {
    if (enabled_ == on) return;
    if (!on) {
        std::vector<Touch*> heard;
        for (auto& t : live_)
            if (!t->muted_) heard.push_back(t.get());
        // Must come before the muting and the switch below, since dispatch skips muted fingers and
        // the receivers would miss their cancellation.
        if (!heard.empty()) dispatch(TouchPhase::Cancelled, heard);
        for (Touch* t : heard) t->muted_ = true;
        // Also drops claims of receivers that were passed over and so did not get the
        // cancellation.
        for (auto& e : targeted_) e.claimed.clear();
    }
    enabled_ = on;
}

Touch* TouchDispatcher::findLive(int id) const {
    for (const auto& t : live_)
        if (t->id() == id) return t.get();
    return nullptr;
}

void TouchDispatcher::handleTouches(TouchPhase phase, const std::vector<int>& ids,
                                    const std::vector<Vec2>& viewPixels) {
    // Ids and locations are paired by index, so with unequal lengths the whole event is dropped
    // rather than guessed at.
    if (ids.size() != viewPixels.size()) {
        logError("TouchDispatcher: a %s event with %zu ids and %zu locations; dropped", touchPhaseName(phase),
                 ids.size(), viewPixels.size());
        return;
    }
    std::vector<Vec2> points;
    points.reserve(viewPixels.size());
    for (Vec2 v : viewPixels) points.push_back(fit_.toWindow(v));
    handle(phase, ids, points, viewPixels);
}

void TouchDispatcher::handleTouchesInPoints(TouchPhase phase, const std::vector<int>& ids,
                                            const std::vector<Vec2>& points) {
    if (ids.size() != points.size()) {
        logError("TouchDispatcher: a %s event with %zu ids and %zu locations; dropped", touchPhaseName(phase),
                 ids.size(), points.size());
        return;
    }
    std::vector<Vec2> view;
    view.reserve(points.size());
    // The reverse conversion, so that touches carry both kinds of location whichever entry the
    // host uses.
    for (Vec2 p : points) view.push_back(fit_.toView(p));
    handle(phase, ids, points, view);
}

void TouchDispatcher::handle(TouchPhase phase, const std::vector<int>& ids, const std::vector<Vec2>& points,
                             const std::vector<Vec2>& view) {
    std::vector<Touch*> heard;        // what receivers get, in the host's order
    std::vector<Touch*> all;          // every finger of this event, unheard ones included
    std::vector<RefPtr<Touch>> hold;  // alive for the whole event, whatever receivers do
    for (size_t i = 0; i < ids.size(); ++i) {
        const int id = ids[i];
        Touch* t = findLive(id);
        // One finger once per event: a repeated id is the host's slip, the first counts.
        if (t && std::find(all.begin(), all.end(), t) != all.end()) continue;
        if (phase == TouchPhase::Began) {
            if (t) {
                // The host lost this finger's release: close the old touch before the
                // new one starts, so nobody follows a finger that is gone.
                RefPtr<Touch> stale = RefPtr<Touch>::retain(t);
                if (!t->muted_ && enabled_) dispatch(TouchPhase::Cancelled, {t});
                forget({t});
            }
            auto fresh = RefPtr<Touch>::adopt(new Touch(id, points[i], view[i]));
            // Read after the cancellation above, whose receivers may have switched dispatch off.
            fresh->muted_ = !enabled_;
            t = fresh.get();
            live_.push_back(std::move(fresh));
        } else {
            // Moves and releases of a finger never seen going down are not followed.
            if (!t) continue;
            // Muted fingers are moved too, and before delivery, so receivers see the new location
            // and the delta of this event.
            t->moveTo(points[i], view[i]);
        }
        all.push_back(t);
        hold.push_back(RefPtr<Touch>::retain(t));
        if (!t->muted_) heard.push_back(t);
    }
    if (enabled_ && !heard.empty()) dispatch(phase, heard);
    // Runs with dispatch off as well, so lifted fingers leave the live list. The references in
    // hold keep the pointers valid until here.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) forget(all);
}

void TouchDispatcher::forget(const std::vector<Touch*>& gone) {
    for (Touch* t : gone) {
        for (auto& e : targeted_) eraseValue(e.claimed, t);
        for (auto it = live_.begin(); it != live_.end(); ++it) {
            if (it->get() == t) {
                live_.erase(it);
                break;
            }
        }
    }
}

void TouchDispatcher::dispatch(TouchPhase phase, const std::vector<Touch*>& touches) {
    ++depth_;
    TouchEvent event(phase);
    std::vector<Touch*> rest = touches;

    // Entries are neither added nor removed while depth_ > 0, so indices stay valid.
    for (Touch* t : touches) {
        for (size_t i = 0; i < targeted_.size(); ++i) {
            // Checked before each receiver, because the previous callback may have switched
            // dispatch off or removed everyone.
            if (t->muted_) break;
            Targeted& e = targeted_[i];
            // A receiver passed over keeps its claims, so it hears the finger's later phases again
            // if it stops being passed over.
            if (e.removed || passedOver(e.keep)) continue;
            bool holds = false;
            if (phase == TouchPhase::Began) {
                if (e.receiver->touchBegan(t, &event)) {
                    e.claimed.push_back(t);
                    holds = true;
                }
            } else if (std::find(e.claimed.begin(), e.claimed.end(), t) != e.claimed.end()) {
                holds = true;
                if (phase == TouchPhase::Moved) {
                    e.receiver->touchMoved(t, &event);
                } else {
                    // The claim ends before the callback: if touchEnded switches dispatch off, the
                    // nested cancellation finds no claim here and does not also call
                    // touchCancelled on this receiver.
                    eraseValue(e.claimed, t);
                    if (phase == TouchPhase::Ended)
                        e.receiver->touchEnded(t, &event);
                    else
                        e.receiver->touchCancelled(t, &event);
                }
            }
            // Say A (priority 0, not swallowing), B (1, swallowing) and C (2) all want a finger. A
            // and B claim it, the loop stops at B, and C is never asked; later moves reach A, then
            // B.
            if (holds && targeted_[i].swallows) {
                t->swallowed_ = true;
                break;
            }
        }
    }

    // Swallowed fingers are no one else's; and a receiver above may have switched
    // dispatch off (cancelling these fingers).
    rest.erase(
        std::remove_if(rest.begin(), rest.end(), [](const Touch* t) { return t->muted_ || t->swallowed_; }),
        rest.end());
    if (!rest.empty()) {
        const TouchSet set(std::move(rest));
        for (size_t i = 0; i < allAtOnce_.size(); ++i) {
            AllAtOnce& e = allAtOnce_[i];
            if (e.removed || passedOver(e.keep)) continue;
            switch (phase) {
                case TouchPhase::Began:
                    e.receiver->touchesBegan(set, &event);
                    break;
                case TouchPhase::Moved:
                    e.receiver->touchesMoved(set, &event);
                    break;
                case TouchPhase::Ended:
                    e.receiver->touchesEnded(set, &event);
                    break;
                case TouchPhase::Cancelled:
                    e.receiver->touchesCancelled(set, &event);
                    break;
            }
        }
    }

    // A callback can start a nested dispatch, for instance by switching dispatch off. Only the
    // outermost one applies the queue, since the outer loops still rely on their indices.
    if (--depth_ == 0) applyPending();
}

}  // namespace tw
