/*
 * Builds a strip of menu items, slides it under the finger and decides on release whether an item
 * was tapped or dragged. ZorScroll::init lays the items out in a ZorScrollingMenu and works out
 * the strip's half length, on which the start, the end and the snapping limits depend. Both
 * objects hear the same touch: the layer moves the menu, while the menu compares sideways
 * positions to decide whether to fire. The layer's touch methods hand on the last point and last
 * step in members, so a release depends on the moves before it.
 */
#include "kit/ui/ZorScrollview.h"

#include <algorithm>

#include "kit/ui/ZorButtonImage.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/app/Director.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"

namespace {
constexpr const char* kSource = "Classes/ZorScrollview";
// A release this far (window points) from the start, on the side the finger last moved
// to, was a drag: the item does not fire.
constexpr float kTapSlop = 15;
constexpr const char* kRangeMessage = "Invalid Number - Please enter valid range";

tw::Size win() { return tw::Director::instance().winSize(); }

ZorScrollingMenu::TapListener tapListener = nullptr;
void tellTap(tw::Point location) {
    if (tapListener) tapListener(location);
}
}  // namespace

void ZorScrollingMenu::applyTapListener(TapListener listener) { tapListener = listener; }
ZorScrollingMenu::TapListener ZorScrollingMenu::fetchTapListener() { return tapListener; }

// ------------------------------------------------------------------ scrolling menu

ZorScrollingMenu* ZorScrollingMenu::create() { return createWithItems(nullptr, {}); }

ZorScrollingMenu* ZorScrollingMenu::createWithItems(tw::MenuItem* item, std::initializer_list<tw::MenuItem*> list) {
    auto* menu = new ZorScrollingMenu();
    if (item) {
        menu->addItem(item);
        for (tw::MenuItem* i : list) {
            if (!i) break;
            menu->addItem(i);
        }
    }
    menu->autorelease();
    return menu;
}

ZorScrollingMenu* ZorScrollingMenu::createWithArray(tw::Array* items) {
    auto* menu = new ZorScrollingMenu();
    if (items)
        for (tw::Ref* r : items->data())
            if (auto* i = dynamic_cast<tw::MenuItem*>(r)) menu->addItem(i);
    menu->autorelease();
    return menu;
}

bool ZorScrollingMenu::touchBegan(tw::Touch* touch, tw::TouchEvent* event) {
    startX = touch->location().x;
    return tw::Menu::touchBegan(touch, event);
}

void ZorScrollingMenu::touchMoved(tw::Touch* touch, tw::TouchEvent*) {
    lastMoveX = touch->location().x;
    if (state_ != tw::MenuState::Tracking)
        tw::assertReport("[Menu ccTouchMoved] -- invalid state", kSource, __func__, __LINE__);
    changeSelection(itemForTouch(touch));
}

void ZorScrollingMenu::touchEnded(tw::Touch* touch, tw::TouchEvent*) {
    const tw::Point location = touch->location();
    endX = location.x;
    if (state_ != tw::MenuState::Tracking)
        tw::assertReport("[Menu ccTouchEnded] -- invalid state", kSource, __func__, __LINE__);
    // activate() runs the target's code, which may remove this menu from the scene; this reference
    // keeps the menu alive until the method returns.
    auto keepMenu = tw::RefPtr<tw::Menu>::retain(this);
    // Takes the selection out and puts the state back to Waiting before anything fires, so the
    // item's code meets a menu that is already idle.
    tw::RefPtr<tw::MenuItem> item = std::move(selectedItem_);
    state_ = tw::MenuState::Waiting;
    if (!item) return;
    item->unselected();
    // Measures how far the release lies from the start on the side of the last move. Starting at
    // 100 with the last move at 112, a release at 112 fires and one at 120 does not. Vertical
    // distance plays no part.
    if (lastMoveX > startX && endX - startX < kTapSlop) {
        tellTap(location);
        item->activate();
    } else if (lastMoveX < startX && (endX == startX || startX - endX < kTapSlop)) {
        tellTap(location);
        item->activate();
    } else if (lastMoveX == startX) {
        // The last move was level with the start: the item fires without the listener being told.
        item->activate();
    }
}

void ZorScrollingMenu::touchCancelled(tw::Touch*, tw::TouchEvent*) {
    if (state_ != tw::MenuState::Tracking)
        tw::assertReport("[Menu ccTouchCancelled] -- invalid state", kSource, __func__, __LINE__);
    changeSelection(nullptr);
    state_ = tw::MenuState::Waiting;
}

// -------------------------------------------------------------------- scroll layer

ZorScroll::ZorScroll() {
    // Heard before the strip's menu (-128) and without swallowing, so the items still
    // get the touch.
    touchMode_ = tw::TouchMode::OneByOne;
    touchPriority_ = -150;
    swallowsTouches_ = false;
    touchEnabled_ = true;
}

ZorScroll* ZorScroll::create(tw::Array* items, int spacing, tw::Point position, SlideDirection1 direction) {
    auto* scroll = new ZorScroll();
    if (!scroll->init(items, spacing, position, direction)) {
        scroll->release();
        return nullptr;
    }
    scroll->autorelease();
    return scroll;
}

bool ZorScroll::init(tw::Array* items, int spacing_, tw::Point position, SlideDirection1 direction_) {
    spacing = static_cast<float>(spacing_);
    startPosition = position;
    direction = direction_;
    scrollingOff = false;

    const tw::Size w = win();
    tw::Array* strip = tw::Array::create();
    size_t index = 0;
    if (items) {
        for (tw::Ref* r : items->data()) {
            auto* item = dynamic_cast<tw::MenuItem*>(r);
            // Skipped entries do not advance index, so locks[i] stays matched to item i of the
            // strip, which addLock and removeLock rely on.
            if (!item) continue;
            const tw::Size size = item->contentSize();
            itemWidth = w.width / 768 * size.width;
            itemHeight = w.height / 1024 * size.height;
            strip->addObject(item);
            if (index < locks.size()) {
                ZorButtonImage* lock = ZorButtonImage::imageAdd("LOCK.png", "LOCK.png");
                lock->setPosition(size.width / 2, size.height / 2);
                lock->setVisible(false);
                item->addChild(lock, 10);
                locks[index] = lock;
            } else {
                tw::logError("ZorScroll: item %zu has no lock picture (a strip has room for %d)", index + 1,
                             kMaxItems);
            }
            ++index;
        }
    }
    itemCount = static_cast<float>(strip->count());

    // A direction that is neither kind leaves the menu null, which is why the methods below test
    // it before use.
    if (direction == SlideHorizontal || direction == SlideVertical) {
        menu = ZorScrollingMenu::createWithArray(strip);
        if (direction == SlideHorizontal) {
            // Counts one gap per item, not one fewer: ten items 100 wide with a spacing of 20 give
            // (1000 + 200) / 2 = 600.
            halfLengthX = (itemCount * itemWidth + itemCount * spacing) / 2;
            menu->alignItemsHorizontallyWithPadding(spacing);
        } else {
            halfLengthY = (itemCount * itemHeight + itemCount * spacing) / 2;
            menu->alignItemsVerticallyWithPadding(spacing);
        }
        menu->setPosition(stripStart());
        addChild(menu);
    }
    return true;
}

// The menu is positioned by its middle, hence the half length: 600 with a start x of 0 gives 600,
// putting the strip's left edge at 0. A vertical strip starts with its top at the window's top.
tw::Point ZorScroll::stripStart() const {
    if (direction == SlideHorizontal) return {halfLengthX + startPosition.x, startPosition.y};
    return {startPosition.x, win().height - halfLengthY};
}

// The opposite limit: in a window 768 wide a half length of 600 gives 168, so the right edge lands
// on 168 + 600 = 768.
tw::Point ZorScroll::stripEnd() const {
    if (direction == SlideHorizontal) return {win().width - halfLengthX, startPosition.y};
    return {startPosition.x, halfLengthY};
}

void ZorScroll::moveStrip(tw::Point to, float seconds) {
    // The generic bounce wrapper leaves the motion linear.
    if (menu) menu->runAction(tw::EaseBounce::create(tw::MoveTo::create(seconds, to)));
}

void ZorScroll::resetPosition() { moveStrip(stripStart(), 0.001f); }
void ZorScroll::moveToNextPage() { moveStrip(stripEnd(), 0.1f); }
void ZorScroll::moveToPreviousPage() { moveStrip(stripStart(), 0.1f); }

void ZorScroll::applyHidden(bool hidden) {
    if (menu) menu->setVisible(!hidden);
}

void ZorScroll::touchOff(bool off) {
    if (menu) menu->setTouchEnabled(!off);
    touchOffFlag = off;
}

void ZorScroll::offScrolling(bool off) { scrollingOff = off; }

// The arguments count from 1 but locks counts from 0: addLock(3, 5) shows locks[2] to locks[4]. A
// range beyond the strip is reported, then cut down below.
void ZorScroll::addLock(int first, int last) {
    const int count = static_cast<int>(itemCount);
    if (last - 1 > count - 1) tw::assertReport(kRangeMessage, kSource, __func__, __LINE__);
    if (first - 1 < 0) tw::assertReport(kRangeMessage, kSource, __func__, __LINE__);
    // Only the part of the range that lies on the strip.
    const int from = std::max(first - 1, 0);
    const int to = std::min({last - 1, count - 1, kMaxItems - 1});
    for (int i = from; i <= to; ++i)
        if (locks[static_cast<size_t>(i)]) locks[static_cast<size_t>(i)]->setVisible(true);
}

// Counts from 0, unlike addLock: removeLock(2) hides the lock that addLock(3, 3) showed.
void ZorScroll::removeLock(int index) {
    if (index < 0 || index >= static_cast<int>(itemCount) || index >= kMaxItems) {
        tw::assertReport(kRangeMessage, kSource, __func__, __LINE__);
        return;
    }
    if (locks[static_cast<size_t>(index)]) locks[static_cast<size_t>(index)]->setVisible(false);
}

void ZorScroll::removeLocks() {
    const int count = std::min(static_cast<int>(itemCount), kMaxItems);
    for (int i = 0; i < count; ++i)
        if (locks[static_cast<size_t>(i)]) locks[static_cast<size_t>(i)]->setVisible(false);
}

bool ZorScroll::insideBand(tw::Point location, float halfWidth) const {
    if (direction == SlideHorizontal)
        return location.y > startPosition.y - halfWidth && location.y < startPosition.y + halfWidth;
    return location.x > startPosition.x - halfWidth && location.x < startPosition.x + halfWidth;
}

bool ZorScroll::touchBegan(tw::Touch* touch, tw::TouchEvent*) {
    const tw::Point location = touch->location();
    // A strip is moved only from where it can be seen: not from a margin beside the window.
    const tw::Size win = tw::Director::instance().winSize();
    const bool onWindow = location.x >= 0 && location.x <= win.width && location.y >= 0 && location.y <= win.height;
    // Half the item's size across the strip. With a height of 200 and a start y of 400, a
    // horizontal strip can be dragged from between 300 and 500, both ends excluded.
    inBand = onWindow && insideBand(location, direction == SlideHorizontal ? itemHeight / 2 : itemWidth / 2);
    lastTouch = location;
    // Claims the touch even off the strip; otherwise no touchEnded would follow, and that release
    // could not snap back a strip pulled past its end.
    return true;
}

void ZorScroll::touchMoved(tw::Touch* touch, tw::TouchEvent*) {
    if (touchOffFlag || !inBand || scrollingOff || !menu) return;
    const tw::Point location = touch->location();
    // Stored before the band test, so touchEnded judges the flick by the latest step even if that
    // step left the band.
    delta = lastTouch - location;
    if (!insideBand(location, direction == SlideHorizontal ? itemHeight / 2 : itemWidth / 2)) return;
    tw::Point p = menu->position();
    if (direction == SlideHorizontal) p.x += location.x - lastTouch.x;
    else p.y += location.y - lastTouch.y;
    menu->setPosition(p);
    lastTouch = location;
}

void ZorScroll::touchEnded(tw::Touch* touch, tw::TouchEvent*) {
    const tw::Point location = touch->location();
    if (!scrollingOff && menu) {
        const tw::Size w = win();
        const tw::Point p = menu->position();
        // A flick shorter than this coasts; a longer one goes straight to the end.
        const float jump = 75 * w.width / 768;
        if (direction == SlideHorizontal) {
            // With a half length of 600 in a window 768 wide the centre belongs between 168 and
            // 600; above 600 a gap opens on the left, below 168 on the right.
            if (p.x > halfLengthX) {
                moveToPreviousPage();
            } else if (p.x < w.width - halfLengthX) {
                moveToNextPage();
            } else if (insideBand(location, itemHeight)) {
                const float d = delta.x;  // positive when the last step went left
                if (d > 10) {
                    // Coasts on by three times the last step: 20 points to the left carry the
                    // strip 60 further. At a width of 768, a step of 75 or more runs to the end
                    // instead.
                    if (d < jump) menu->runAction(tw::EaseBackOut::create(tw::MoveTo::create(0.2f, {p.x - 3 * d, p.y})));
                    else moveToNextPage();
                } else if (d < -10) {
                    if (d > -jump) menu->runAction(tw::EaseBackOut::create(tw::MoveTo::create(0.2f, {p.x - 3 * d, p.y})));
                    else moveToPreviousPage();
                }
            }
        } else if (direction == SlideVertical) {
            // The ends swap compared with the horizontal case because y grows upwards: a centre
            // above halfLengthY has lifted the strip's bottom edge off the window's bottom.
            if (p.y > halfLengthY) {
                moveToNextPage();
            } else if (p.y < w.height - halfLengthY) {
                moveToPreviousPage();
            } else if (insideBand(location, itemWidth)) {
                const float d = delta.y;
                if (d > 10 || d < -10)
                    menu->runAction(tw::EaseBackOut::create(tw::MoveTo::create(0.2f, {p.x, p.y - 3 * d})));
            }
        }
    }
    // Without this, a next touch that never moves would be released with the old step and could
    // set the strip coasting.
    delta = {};
    inBand = false;
}
