#pragma once
// The base layer of the game's touch screens. It passes the engine's touch sets on as
// xtTouches* calls (once with the point in the layer's own space, once with the set) and
// reads taps, double taps, long taps and swipes from the first finger of each set.
//
// One lifecycle for every finger: began, moved, then ended or cancelled. A cancelled
// touch (the system took it: the notification shade, a call) ends as a lifted one does,
// without making a tap or a swipe. While the screen says a finger holds something
// (xtHoldsDrag: a tool, a machine, a glass, a piece), that finger owns it: the other
// fingers' touches are not passed on at all, and the holder's are passed on alone, so
// a palm or a second hand can neither end, move nor start another drag.
//
// It does not switch touches on: each screen does (setTouchEnabled(true)) when it is
// ready, and then hears, at priority 0, whatever the menus and strips did not swallow.
#include <cstdint>

#include "engine/base/Array.h"
#include "engine/base/Geometry.h"
#include "engine/input/Touch.h"
#include "engine/scene/Layer.h"

class XTLayer : public tw::Layer {
public:
    enum XTTouchDirection : int { SwipeRight = 0, SwipeLeft = 1, SwipeDown = 2, SwipeUp = 3 };

    ~XTLayer() override;

    void touchesBegan(const tw::TouchSet& touches, tw::TouchEvent* event) override;
    void touchesMoved(const tw::TouchSet& touches, tw::TouchEvent* event) override;
    void touchesEnded(const tw::TouchSet& touches, tw::TouchEvent* event) override;
    void touchesCancelled(const tw::TouchSet& touches, tw::TouchEvent* event) override;

    // Whether the finger that last began a touch now holds something it drags; asked
    // after every began. False here.
    virtual bool xtHoldsDrag() const { return false; }
    // The id of the finger that holds a drag, or -1.
    int holdingFinger() const { return holder_; }

    // Only the monkey's planted fault sets this: every layer then drops cancelled
    // touches unheard, so the monkey can show it finds a screen left holding a drag.
    static bool dropsCancelledTouches;

    // What screens override. All empty here.
    virtual void xtTouchesBegan(const tw::TouchSet& touches, tw::TouchEvent* event) {}
    virtual void xtTouchesMoved(const tw::TouchSet& touches, tw::TouchEvent* event) {}
    virtual void xtTouchesEnded(const tw::TouchSet& touches, tw::TouchEvent* event) {}
    virtual void xtTouchesBegan(tw::Point position) {}
    virtual void xtTouchesMoved(tw::Point position) {}
    virtual void xtTouchesEnded(tw::Point position) {}
    virtual void xtTapGesture(tw::Point position) {}
    virtual void xtDoubleTapGesture(tw::Point position) {}
    virtual void xtLongTapGesture(tw::Point position) {}
    // `distance` in layer units, `speed` in layer units per millisecond.
    virtual void xtSwipeGesture(XTTouchDirection direction, float distance, float speed) {}

    // The engine's time of day in milliseconds, in 32 bits that may wrap: only the
    // difference of two readings means anything.
    static int32_t millisecondNow();
    // A new autoreleased array of the set's touches, in the set's order.
    static tw::Array* xtAllTouchextromSet(const tw::TouchSet& touches);
    // The tap timer, doubleTapMillis after the release that started it.
    void tapHandler(float dt);

    // Direction of the last swipe (SwipeRight until there has been one).
    XTTouchDirection swipeDirection = SwipeRight;
    // A swipe covers more than this share of the window, in percent, on its axis...
    float swipeMinPercent = 30.0f;
    // ...and ends within this many milliseconds of its start.
    float swipeMaxMillis = 500.0f;
    float longTapMillis = 2000.0f;
    float doubleTapMillis = 250.0f;
    tw::Point touchStartPoint;
    tw::Point touchEndPoint;
    bool touchMoved = false;
    int32_t touchStartMillis = 0;
    int tapCount = 0;

protected:
    XTLayer();

private:
    // Where the set's first finger is, in this layer's space (null set: none).
    bool firstLocation(const tw::TouchSet& touches, tw::Point& out);
    // The part of `touches` the screen hears: all of it while nobody holds a drag, else
    // the holder's touch alone (empty when the holder is not in it).
    tw::TouchSet heard(const tw::TouchSet& touches);
    // The end of a touch, lifted or cancelled (no gesture then).
    void endTouches(const tw::TouchSet& touches, tw::TouchEvent* event, bool gestures);

    int holder_ = -1;
};
