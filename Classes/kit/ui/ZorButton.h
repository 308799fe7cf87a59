#pragma once
// The kit's menus. ZorButton is an engine menu (items fire on release, the touch is
// swallowed at priority -128) with the kit's property calls, and the base of the kit's
// other menus.
#include <concepts>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "kit/ZorNodeOps.h"
#include "engine/base/Array.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"

namespace zor {
// Pointer-like arguments a null-terminated list may hold (items, or the nullptr that
// ends it).
template <class T>
concept ListEntry = std::is_pointer_v<std::decay_t<T>> || std::is_null_pointer_v<std::decay_t<T>>;
template <class T>
concept Coordinate = std::is_arithmetic_v<std::decay_t<T>>;
}  // namespace zor

class ZorButton : public ZorNodeOps<tw::Menu> {
public:
    ~ZorButton() override;

    // A menu holding `item` only, at (x, y), added to `parent`. Anything after y (a second
    // item, the nullptr that used to end the list) is accepted and ignored.
    template <zor::Coordinate X, zor::Coordinate Y, class... Ignored>
    static ZorButton* btnAdd(tw::MenuItem* item, tw::Node* parent, X x, Y y, Ignored&&...) {
        ZorButton* menu = btnAdd(item, parent);
        menu->setPosition(static_cast<float>(x), static_cast<float>(y));
        return menu;
    }
    // The same at the menu's default place (the window centre).
    static ZorButton* btnAdd(tw::MenuItem* item, tw::Node* parent);
    template <zor::ListEntry First, zor::ListEntry... Ignored>
    static ZorButton* btnAdd(tw::MenuItem* item, tw::Node* parent, First, Ignored&&...) {
        return btnAdd(item, parent);
    }
    // Parent first.
    static ZorButton* btnAdd(tw::Node* parent, tw::MenuItem* item) { return btnAdd(item, parent); }
    template <zor::ListEntry First, zor::ListEntry... Ignored>
    static ZorButton* btnAdd(tw::Node* parent, tw::MenuItem* item, First, Ignored&&...) {
        return btnAdd(item, parent);
    }
    // The array's items; added nowhere. Autoreleased.
    static ZorButton* btnAddWithArray(tw::Array* items);

    // Opacity is passed on to every item (0 hides them but they still take touches).
    void applyEnabled(bool enabled) { setEnabled(enabled); }
    bool fetchEnable() const { return isEnabled(); }
    // Registers with, or leaves, the touch dispatcher.
    void applyTouchEnabled(bool enabled) { setTouchEnabled(enabled); }
    bool fetchTouchEnable() const { return isTouchEnabled(); }

protected:
    ZorButton() = default;

    // A new autoreleased menu of class M holding the items up to the first null.
    template <class M>
    static M* makeMenu(tw::MenuItem* first, std::initializer_list<tw::MenuItem*> rest) {
        M* menu = new M();
        if (first) {
            menu->addItem(first);
            for (tw::MenuItem* item : rest) {
                if (!item) break;
                menu->addItem(item);
            }
        }
        menu->autorelease();
        return menu;
    }
    template <class M>
    static M* makeMenu(const tw::Array* items) {
        M* menu = new M();
        if (items)
            for (tw::Ref* r : items->data())
                if (auto* item = dynamic_cast<tw::MenuItem*>(r)) menu->addItem(item);
        menu->autorelease();
        return menu;
    }

    // Touch handling of the menus that fire on touch-down and let the touch go on.
    // `file` names the source the assertions report.
    bool fireOnTouchDown(tw::Touch* touch);
    void followTouch(tw::Touch* touch, const char* file, const char* function, int line);
    void letGoOfTouch(const char* message, const char* file, const char* function, int line);
    // Priority 0, not swallowing: the scene layer hears the touch too.
    void registerPassingThrough();
};
