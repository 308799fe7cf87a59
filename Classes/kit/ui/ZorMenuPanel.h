#pragma once
// A menu that fires on release like the engine's, but lets the touch go on to every
// other receiver (priority 0, not swallowed).
#include <initializer_list>

#include "kit/ui/ZorButton.h"

class ZorMenuPanel : public ZorButton {
public:
    // All autoreleased.
    static ZorMenuPanel* create() { return makeMenu<ZorMenuPanel>(nullptr, {}); }
    // `item` and the following items, up to the first null (a trailing nullptr is
    // accepted). Typed, so the list cannot be over-read.
    template <zor::ListEntry... Rest>
    static ZorMenuPanel* create(tw::MenuItem* item, Rest... rest) {
        return createWithItems(item, {static_cast<tw::MenuItem*>(rest)...});
    }
    static ZorMenuPanel* createWithItems(tw::MenuItem* item, std::initializer_list<tw::MenuItem*> list) {
        return makeMenu<ZorMenuPanel>(item, list);
    }
    static ZorMenuPanel* createWithArray(tw::Array* items) { return makeMenu<ZorMenuPanel>(items); }
    // `create(item, ...)` at (x, y), added to `parent`.
    template <zor::Coordinate X, zor::Coordinate Y, zor::ListEntry... Rest>
    static ZorMenuPanel* btnAdd(tw::Node* parent, X x, Y y, tw::MenuItem* item, Rest... rest) {
        ZorMenuPanel* menu = create(item, rest...);
        menu->setPosition(static_cast<float>(x), static_cast<float>(y));
        if (parent) parent->addChild(menu);
        return menu;
    }

    void registerWithTouchDispatcher() override;

protected:
    friend class ZorButton;
    ZorMenuPanel() = default;
};
