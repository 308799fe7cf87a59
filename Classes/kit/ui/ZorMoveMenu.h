#pragma once
// A menu whose item fires the moment a finger goes down on it, not when it is lifted,
// and which lets the touch go on to every other receiver (priority 0, not swallowed):
// the scene under it hears the same touch. Sliding onto another item highlights it but
// never fires it. Behaves exactly like ZorBeganMenu (only btnAdd's argument order differs).
#include <initializer_list>

#include "kit/ui/ZorButton.h"

class ZorMoveMenu : public ZorButton {
public:
    // All autoreleased.
    static ZorMoveMenu* create() { return makeMenu<ZorMoveMenu>(nullptr, {}); }
    // `item` and the following items, up to the first null (a trailing nullptr is
    // accepted). Typed, so the list cannot be over-read.
    template <zor::ListEntry... Rest>
    static ZorMoveMenu* create(tw::MenuItem* item, Rest... rest) {
        return createWithItems(item, {static_cast<tw::MenuItem*>(rest)...});
    }
    static ZorMoveMenu* createWithItems(tw::MenuItem* item, std::initializer_list<tw::MenuItem*> list) {
        return makeMenu<ZorMoveMenu>(item, list);
    }
    // The array's items; an empty menu for a null array.
    static ZorMoveMenu* createWithArray(tw::Array* items) { return makeMenu<ZorMoveMenu>(items); }
    // `create(item, ...)` at (x, y), added to `parent`; the item comes first here.
    template <zor::Coordinate X, zor::Coordinate Y, zor::ListEntry... Rest>
    static ZorMoveMenu* btnAdd(tw::MenuItem* item, tw::Node* parent, X x, Y y, Rest... rest) {
        ZorMoveMenu* menu = create(item, rest...);
        menu->setPosition(static_cast<float>(x), static_cast<float>(y));
        if (parent) parent->addChild(menu);
        return menu;
    }

    void registerWithTouchDispatcher() override;
    bool touchBegan(tw::Touch* touch, tw::TouchEvent* event) override;
    void touchMoved(tw::Touch* touch, tw::TouchEvent* event) override;
    void touchEnded(tw::Touch* touch, tw::TouchEvent* event) override;
    void touchCancelled(tw::Touch* touch, tw::TouchEvent* event) override;

protected:
    friend class ZorButton;
    ZorMoveMenu() = default;
};
