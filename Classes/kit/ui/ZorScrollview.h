#pragma once
// Scrolling strips of picture buttons.
//
// ZorScrollingMenu is a menu whose item fires on release only when the finger stayed
// nearly in place horizontally, so that a drag across the items scrolls instead of
// pressing; just before a drag-free release fires its item, the release point is told
// to the tap listener the game appoints (the game keeps it as the drop point of stickers).
//
// ZorScroll lays a list of items out as one horizontal (or vertical) strip inside a
// ZorScrollingMenu, drags the strip with the finger, lets it coast a little after a
// flick, snaps it back when it is pulled past either end, and can cover items with
// lock pictures.
#include <array>
#include <concepts>
#include <initializer_list>

#include "engine/base/Array.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"

class ZorScrollingMenu : public tw::Menu {
public:
    // All autoreleased.
    static ZorScrollingMenu* create();
    // `item` and the following items, up to the first null (a trailing nullptr is
    // accepted). Typed, so the list cannot be over-read.
    template <class... Rest>
        requires(std::convertible_to<Rest, tw::MenuItem*> && ...)
    static ZorScrollingMenu* create(tw::MenuItem* item, Rest... rest) {
        return createWithItems(item, {static_cast<tw::MenuItem*>(rest)...});
    }
    static ZorScrollingMenu* createWithItems(tw::MenuItem* item, std::initializer_list<tw::MenuItem*> list);
    // The array's items; an empty menu for a null array.
    static ZorScrollingMenu* createWithArray(tw::Array* items);

    // Told the window point of every release that fires an item after a sideways move,
    // before the item fires. One listener for every scrolling menu; null tells nobody.
    using TapListener = void (*)(tw::Point location);
    static void applyTapListener(TapListener listener);
    static TapListener fetchTapListener();

    bool touchBegan(tw::Touch* touch, tw::TouchEvent* event) override;
    void touchMoved(tw::Touch* touch, tw::TouchEvent* event) override;
    void touchEnded(tw::Touch* touch, tw::TouchEvent* event) override;
    void touchCancelled(tw::Touch* touch, tw::TouchEvent* event) override;

    // Window x of the last touch-began and touch-ended.
    float startX = 0;
    float endX = 0;
    // Window x of the last touch-moved; it outlives its touch (a new touch does not
    // clear it).
    float lastMoveX = 0;

protected:
    ZorScrollingMenu() = default;
};

enum SlideDirection1 : int { SlideVertical = 0, SlideHorizontal = 1 };

class ZorScroll : public tw::Layer {
public:
    static constexpr int kMaxItems = 200;

    // A strip of `items` (menu items) `spacing` points apart, starting at `position`.
    // Autoreleased; the caller adds it to its parent. Null if the layer cannot be made.
    static ZorScroll* create(tw::Array* items, int spacing, tw::Point position, SlideDirection1 direction);
    bool init(tw::Array* items, int spacing, tw::Point position, SlideDirection1 direction);

    // Hides or shows the strip; the scroll layer itself keeps hearing touches.
    void applyHidden(bool hidden);
    // Off: the items stop taking touches and drags are ignored (releases still snap).
    void touchOff(bool off);
    // Off: drags and releases no longer move the strip (the items still fire).
    void offScrolling(bool off);
    void resetPosition();
    void moveToNextPage();
    void moveToPreviousPage();
    int fetchCount() const { return static_cast<int>(itemCount); }
    // Shows the locks of items first..last, counted from 1, both included.
    void addLock(int first, int last);
    // Hides the lock of the item at `index`, counted from 0.
    void removeLock(int index);
    void removeLocks();

    bool touchBegan(tw::Touch* touch, tw::TouchEvent* event) override;
    void touchMoved(tw::Touch* touch, tw::TouchEvent* event) override;
    void touchEnded(tw::Touch* touch, tw::TouchEvent* event) override;

    tw::Point startPosition;
    SlideDirection1 direction = SlideVertical;
    float spacing = 0;
    // The last item's size in points at the design scale.
    float itemWidth = 0, itemHeight = 0;
    float itemCount = 0;
    float halfLengthX = 0, halfLengthY = 0;
    // The strip; a child of this layer (null when the direction is neither kind).
    ZorScrollingMenu* menu = nullptr;
    // One lock picture per item, children of their items.
    std::array<tw::MenuItem*, kMaxItems> locks{};
    tw::Point lastTouch;
    bool touchOffFlag = false;
    bool inBand = false;
    bool scrollingOff = false;
    tw::Point delta;

protected:
    ZorScroll();

private:
    tw::Point stripStart() const;
    tw::Point stripEnd() const;
    void moveStrip(tw::Point to, float seconds);
    // Strictly inside the band around the strip's centre line, `halfWidth` either side.
    bool insideBand(tw::Point location, float halfWidth) const;
};
