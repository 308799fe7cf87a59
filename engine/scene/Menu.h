#pragma once
// A layer of menu items that decides which item a finger is on. It is a targeted touch
// receiver at priority -128 that swallows what it claims, so a finger on a button never
// reaches the scene layers below. It claims a touch that goes down on an item while
// the menu is waiting, visible, enabled and shown (no hidden ancestor); that item is
// shown selected, follows the finger to whichever item it slides onto, and is activated
// when the finger is lifted on it.
//
// The menu is window-sized and placed by its corner at the window centre, so item
// positions are relative to the centre (or to wherever the menu is moved). Opacity and
// colour set on the menu are passed on to its items.
//
// Subclasses change how touches are handled by overriding the four handlers and
// registerWithTouchDispatcher(); the state and the selected item are theirs to use.
#include <initializer_list>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"
#include "engine/scene/MenuItem.h"

namespace tw {

class Array;

inline constexpr int kMenuTouchPriority = -128;

enum class MenuState { Waiting, Tracking };

class Menu : public Layer {
public:
    // All autoreleased. Null entries are skipped; items are added in the order given.
    static Menu* create();
    static Menu* create(std::initializer_list<MenuItem*> items);
    static Menu* createWithItems(const std::vector<MenuItem*>& items);
    // The array's menu items (anything else in it is skipped); a null array gives an
    // empty menu.
    static Menu* createWithArray(const Array* items);
    ~Menu() override;
    const char* typeName() const override { return "menu"; }

    // A disabled menu claims no touch.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    MenuState state() const { return state_; }
    MenuItem* selectedItem() const { return selectedItem_.get(); }

    void addItem(MenuItem* item) { addChild(item); }

    void setOpacity(uint8_t o) override;
    void setColor(Color3B c) override;

    // A centred row on the menu's origin, first item on the left; items' anchors are
    // taken to be their centres, widths are content width times x scale.
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(0); }
    void alignItemsHorizontallyWithPadding(float spacing);
    // A centred column on the menu's origin, first item on top.
    void alignItemsVertically() { alignItemsVerticallyWithPadding(0); }
    void alignItemsVerticallyWithPadding(float spacing);

    void registerWithTouchDispatcher() override;
    bool touchBegan(Touch* touch, TouchEvent* event) override;
    void touchMoved(Touch* touch, TouchEvent* event) override;
    void touchEnded(Touch* touch, TouchEvent* event) override;
    void touchCancelled(Touch* touch, TouchEvent* event) override;

    // A menu that leaves the stage mid-touch lets its item go unselected.
    void onExit() override;

    // The first child, in child order, that is a visible, enabled item whose rectangle
    // holds the touch; null when there is none.
    MenuItem* itemForTouch(Touch* touch);
    MenuItem* itemAt(Vec2 windowPoint);

protected:
    Menu();
    // The menu is visible and enabled and nothing above it is hidden.
    bool canClaim() const;
    // Switches the selection to `item` (or to none), showing the old one unselected and
    // the new one selected.
    void changeSelection(MenuItem* item);

    MenuState state_ = MenuState::Waiting;
    RefPtr<MenuItem> selectedItem_;
    bool enabled_ = true;
};

}  // namespace tw
