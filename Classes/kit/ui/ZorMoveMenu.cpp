/*
 * Forwards the menu's touch callbacks to inherited helpers: the press fires the item, moves only
 * follow the finger, and a release or a cancel lets the item go, the two differing just in the
 * message they pass.
 */
#include "kit/ui/ZorMoveMenu.h"

namespace {
constexpr const char* kSource = "Classes/ZorMoveMenu";
}

void ZorMoveMenu::registerWithTouchDispatcher() { registerPassingThrough(); }

bool ZorMoveMenu::touchBegan(tw::Touch* touch, tw::TouchEvent*) { return fireOnTouchDown(touch); }

void ZorMoveMenu::touchMoved(tw::Touch* touch, tw::TouchEvent*) { followTouch(touch, kSource, __func__, __LINE__); }

void ZorMoveMenu::touchEnded(tw::Touch*, tw::TouchEvent*) {
    // Already fired on touch-down: the release only lets the item go.
    letGoOfTouch("[Menu ccTouchEnded] -- invalid state", kSource, __func__, __LINE__);
}

void ZorMoveMenu::touchCancelled(tw::Touch*, tw::TouchEvent*) {
    letGoOfTouch("[Menu ccTouchCancelled] -- invalid state", kSource, __func__, __LINE__);
}
