/*
 * Turns the engine's touch sets into per-screen callbacks and gestures. Each handler first filters
 * its set through heard, then takes the first remaining touch as the point, and calls the point
 * overload before the set overload. Began stores the start point and time that the end of the
 * touch compares against to tell a swipe, a long tap or a tap. Taps are only counted on release
 * and are reported later by a timer, so they arrive after xtTouchesEnded, while swipes and long
 * taps arrive before it.
 */
#include "kit/ui/XTLayer.h"

#include <cmath>
#include <limits>

#include "engine/app/Director.h"
#include "engine/base/Clock.h"

bool XTLayer::dropsCancelledTouches = false;

XTLayer::XTLayer() = default;
XTLayer::~XTLayer() = default;

int32_t XTLayer::millisecondNow() {
    const tw::TimeOfDay now = tw::Clock::timeOfDay();
    const int64_t ms = now.seconds * 1000 + now.microseconds / 1000;
    // Kept to 32 bits on purpose (readings wrap); the cast through unsigned wraps
    // without overflow.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ms)));
}

tw::Array* XTLayer::xtAllTouchextromSet(const tw::TouchSet& touches) {
    tw::Array* all = tw::Array::create();
    for (tw::Touch* t : touches) all->addObject(t);
    return all;
}

bool XTLayer::firstLocation(const tw::TouchSet& touches, tw::Point& out) {
    auto* first = static_cast<tw::Touch*>(xtAllTouchextromSet(touches)->objectAtIndex(0));
    if (!first) return false;
    out = convertToNodeSpace(first->location());
    return true;
}

tw::TouchSet XTLayer::heard(const tw::TouchSet& touches) {
    // A drag the screen ended on its own (a tool flying home) holds no finger any more.
    if (holder_ >= 0 && !xtHoldsDrag()) holder_ = -1;
    if (holder_ < 0) return touches;
    // Narrowing the set to the holder also makes firstLocation read that finger's position, even
    // when another finger comes first in the engine's set.
    for (tw::Touch* t : touches)
        if (t && t->id() == holder_) return tw::TouchSet({t});
    return {};
}

void XTLayer::touchesBegan(const tw::TouchSet& touches, tw::TouchEvent* event) {
    // Must run before the holder_ test, because it clears a holder whose drag is already over;
    // otherwise that stale id would block this new touch.
    const tw::TouchSet set = heard(touches);
    // Another finger while one holds a drag: not heard at all.
    if (holder_ >= 0) return;
    touchMoved = false;
    touchStartMillis = millisecondNow();
    tw::Point p;
    if (!firstLocation(set, p)) return;
    touchStartPoint = p;
    xtTouchesBegan(p);
    xtTouchesBegan(set, event);
    // Asked after both callbacks, since either may be where the screen picks something up.
    if (xtHoldsDrag() && set.first()) holder_ = set.first()->id();
}

void XTLayer::touchesMoved(const tw::TouchSet& touches, tw::TouchEvent* event) {
    const tw::TouchSet set = heard(touches);
    tw::Point p;
    if (!firstLocation(set, p)) return;
    touchMoved = true;
    xtTouchesMoved(p);
    xtTouchesMoved(set, event);
}

void XTLayer::touchesEnded(const tw::TouchSet& touches, tw::TouchEvent* event) {
    endTouches(touches, event, true);
}

void XTLayer::touchesCancelled(const tw::TouchSet& touches, tw::TouchEvent* event) {
    if (dropsCancelledTouches) return;
    endTouches(touches, event, false);
}

void XTLayer::endTouches(const tw::TouchSet& touches, tw::TouchEvent* event, bool gestures) {
    const tw::TouchSet set = heard(touches);
    tw::Point p;
    // Another finger lifting during a drag leaves an empty set and returns here, so holder_
    // survives.
    if (!firstLocation(set, p)) return;
    holder_ = -1;
    touchEndPoint = p;
    if (!gestures) {
        xtTouchesEnded(p);
        xtTouchesEnded(set, event);
        return;
    }
    // Difference taken in unsigned 32-bit arithmetic: a reading that wrapped still gives
    // the right span.
    const int32_t elapsed = static_cast<int32_t>(static_cast<uint32_t>(millisecondNow()) -
                                                 static_cast<uint32_t>(touchStartMillis));
    const float dx = touchStartPoint.x - p.x;
    const float dy = touchStartPoint.y - p.y;
    const tw::Size win = tw::Director::instance().winSize();
    const float adx = std::fabs(dx), ady = std::fabs(dy);
    const float e = static_cast<float>(elapsed);
    auto speedOf = [elapsed](float distance) {
        if (elapsed == 0) return std::numeric_limits<float>::infinity();
        return static_cast<float>(static_cast<double>(distance) / elapsed);
    };

    // The differences are start minus end, so a negative dx is a move to the right. With a 768
    // wide window, dx = -300 in 200 ms covers about 39 percent and gives SwipeRight at speed 1.5.
    // Equal distances on both axes match neither swipe branch.
    if (adx > ady && std::fabs(dx / win.width * 100) > swipeMinPercent && e < swipeMaxMillis) {
        swipeDirection = dx < 0 ? SwipeRight : SwipeLeft;
        xtSwipeGesture(swipeDirection, adx, speedOf(adx));
    } else if (adx < ady && std::fabs(dy / win.height * 100) > swipeMinPercent && e < swipeMaxMillis) {
        swipeDirection = dy < 0 ? SwipeUp : SwipeDown;
        xtSwipeGesture(swipeDirection, ady, speedOf(ady));
    } else if (e >= longTapMillis) {
        xtLongTapGesture(touchEndPoint);
    } else {
        // Only the first release starts the timer, 250 / 1000 = 0.25 s by default; later ones just
        // raise the count.
        if (tapCount == 0) scheduleOnce(tw::scheduleSelector(&XTLayer::tapHandler), doubleTapMillis / 1000);
        ++tapCount;
    }

    xtTouchesEnded(p);
    xtTouchesEnded(set, event);
}

void XTLayer::tapHandler(float) {
    unschedule(tw::scheduleSelector(&XTLayer::tapHandler));
    if (tapCount == 1) {
        // A finger that moved at all is not a tap.
        if (!touchMoved) xtTapGesture(touchEndPoint);
    } else if (tapCount == 2) {
        xtDoubleTapGesture(touchEndPoint);
    }
    // Three or more releases report nothing, and the reset lets the next release start a new
    // timer.
    tapCount = 0;
}
