/*
 * Builds the kit's menus and holds the touch steps for those that fire on touch-down.
 * fireOnTouchDown moves the state from Waiting to Tracking, followTouch expects Tracking, and
 * letGoOfTouch returns it to Waiting for the next touch.
 */
#include "kit/ui/ZorButton.h"

#include "engine/app/Director.h"
#include "engine/base/Log.h"

ZorButton::~ZorButton() = default;

// With a null parent the menu is merely autoreleased, so the caller must add or retain it.
ZorButton* ZorButton::btnAdd(tw::MenuItem* item, tw::Node* parent) {
    ZorButton* menu = makeMenu<ZorButton>(item, {});
    if (parent) parent->addChild(menu);
    return menu;
}

ZorButton* ZorButton::btnAddWithArray(tw::Array* items) { return makeMenu<ZorButton>(items); }

bool ZorButton::fireOnTouchDown(tw::Touch* touch) {
    if (state_ != tw::MenuState::Waiting || !canClaim()) return false;
    tw::MenuItem* item = itemForTouch(touch);
    changeSelection(item);
    if (!item) return false;
    // Set before activate(), so a touch arriving during the callback is turned down by the Waiting
    // check.
    state_ = tw::MenuState::Tracking;
    // The callback may take the menu or the item off the stage.
    auto keepMenu = tw::RefPtr<tw::Menu>::retain(this);
    auto keepItem = tw::RefPtr<tw::MenuItem>::retain(item);
    item->activate();
    return true;
}

// Sliding onto another item selects it but does not activate it.
void ZorButton::followTouch(tw::Touch* touch, const char* file, const char* function, int line) {
    if (state_ != tw::MenuState::Tracking) tw::assertReport("[Menu ccTouchMoved] -- invalid state", file, function, line);
    changeSelection(itemForTouch(touch));
}

void ZorButton::letGoOfTouch(const char* message, const char* file, const char* function, int line) {
    if (state_ != tw::MenuState::Tracking) tw::assertReport(message, file, function, line);
    changeSelection(nullptr);
    state_ = tw::MenuState::Waiting;
}

void ZorButton::registerPassingThrough() {
    tw::Director::instance().touchDispatcher().addTargetedReceiver(this, 0, false);
}
