#pragma once
// Touch dispatch. Targeted receivers (one touch at a time) see each touch first, lower
// priority numbers first and, among equals, in the order they registered. The first to
// claim a touch in touchBegan follows it through moved, ended and cancelled; if it
// swallows, no receiver after it sees that touch at all. The all-at-once receivers then
// get, in priority order, the set of touches that is left, when it is not empty.
//
// A receiver that is reference counted is retained while registered, so it survives a
// callback that removes it from the tree. Registering and unregistering during a
// dispatch is safe: it takes effect when the dispatch is over, and a receiver removed
// mid-dispatch is called no more.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/base/ViewFit.h"
#include "engine/input/Touch.h"

namespace tw {

class TargetedTouchReceiver {
public:
    virtual ~TargetedTouchReceiver() = default;
    // True claims the touch: this receiver then gets the touch's later phases.
    virtual bool touchBegan(Touch* touch, TouchEvent* event) = 0;
    virtual void touchMoved(Touch*, TouchEvent*) {}
    virtual void touchEnded(Touch*, TouchEvent*) {}
    virtual void touchCancelled(Touch*, TouchEvent*) {}
};

class AllAtOnceTouchReceiver {
public:
    virtual ~AllAtOnceTouchReceiver() = default;
    // Never called with an empty set.
    virtual void touchesBegan(const TouchSet&, TouchEvent*) {}
    virtual void touchesMoved(const TouchSet&, TouchEvent*) {}
    virtual void touchesEnded(const TouchSet&, TouchEvent*) {}
    virtual void touchesCancelled(const TouchSet&, TouchEvent*) {}
};

class TouchDispatcher {
public:
    TouchDispatcher();
    ~TouchDispatcher();
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    // A receiver already registered in the same kind is left as it is (logged).
    void addTargetedReceiver(TargetedTouchReceiver* receiver, int priority, bool swallows);
    void addAllAtOnceReceiver(AllAtOnceTouchReceiver* receiver, int priority);
    void removeReceiver(TargetedTouchReceiver* receiver);
    void removeReceiver(AllAtOnceTouchReceiver* receiver);
    // Forgets every receiver and every finger, without calling anyone.
    void removeAll();
    // Counts what will be registered once any dispatch in progress is over.
    bool isRegistered(const TargetedTouchReceiver* receiver) const;
    bool isRegistered(const AllAtOnceTouchReceiver* receiver) const;

    // Off: events are dropped. Fingers already down are cancelled for their receivers
    // when it goes off (nobody is left tracking a finger it will never hear of again),
    // and a finger that goes down while it is off stays unheard until it is lifted.
    void setDispatchEnabled(bool on);
    bool isDispatchEnabled() const { return enabled_; }

    // How view pixels map to window points; the director hands it over whenever the
    // frame or the window changes.
    void setViewFit(const ViewFit& fit) { fit_ = fit; }
    const ViewFit& viewFit() const { return fit_; }

    // The hosts' entry: one event with the given fingers at view pixels (origin top-left,
    // y down), converted to window points through the view fit.
    void handleTouches(TouchPhase phase, const std::vector<int>& ids, const std::vector<Vec2>& viewPixels);
    // The same with locations already in window points.
    void handleTouchesInPoints(TouchPhase phase, const std::vector<int>& ids,
                               const std::vector<Vec2>& points);

    // Receivers (reference-counted ones) for which this answers true are passed over, as
    // though not registered, for as long as it does: they hear no phase of any finger,
    // nor its cancellation (the stage passes over the scenes being replaced). It is
    // asked before each call. Empty: nobody is.
    void setPassedOver(std::function<bool(const Ref*)> passedOver) { passedOver_ = std::move(passedOver); }

    // Fingers currently down (including unheard ones).
    size_t liveTouchCount() const { return live_.size(); }

private:
    struct Targeted {
        TargetedTouchReceiver* receiver;
        Ref* keep;
        int priority;
        bool swallows;
        uint64_t order;
        bool removed = false;
        std::vector<Touch*> claimed;
    };
    struct AllAtOnce {
        AllAtOnceTouchReceiver* receiver;
        Ref* keep;
        int priority;
        uint64_t order;
        bool removed = false;
    };
    struct Pending {
        enum class Op { AddTargeted, AddAllAtOnce, RemoveTargeted, RemoveAllAtOnce } op;
        void* receiver;
        Ref* keep;
        int priority;
        bool swallows;
    };

    void handle(TouchPhase phase, const std::vector<int>& ids, const std::vector<Vec2>& points,
                const std::vector<Vec2>& view);
    void dispatch(TouchPhase phase, const std::vector<Touch*>& touches);
    bool passedOver(const Ref* keep) const { return passedOver_ && keep && passedOver_(keep); }
    void forget(const std::vector<Touch*>& gone);
    Touch* findLive(int id) const;
    void applyPending();
    void insertTargeted(TargetedTouchReceiver* r, Ref* keep, int priority, bool swallows);
    void insertAllAtOnce(AllAtOnceTouchReceiver* r, Ref* keep, int priority);
    void eraseTargeted(TargetedTouchReceiver* r);
    void eraseAllAtOnce(AllAtOnceTouchReceiver* r);
    void clearEverything();
    ViewFit fit_;

    std::vector<Targeted> targeted_;
    std::vector<AllAtOnce> allAtOnce_;
    std::vector<Pending> pending_;
    std::vector<RefPtr<Touch>> live_;
    uint64_t nextOrder_ = 0;
    int depth_ = 0;
    bool clearPending_ = false;
    bool enabled_ = true;
    std::function<bool(const Ref*)> passedOver_;
};

}  // namespace tw
