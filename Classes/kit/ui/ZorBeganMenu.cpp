/*
 * Fires an item as soon as it is touched, by handing each touch callback to the helpers shared
 * through ZorButton.
 */
#include "kit/ui/ZorBeganMenu.h"

namespace {
constexpr const char* kSource = "Classes/ZorBeganMenu";
}

void ZorBeganMenu::registerWithTouchDispatcher() { registerPassingThrough(); }

bool ZorBeganMenu::touchBegan(tw::Touch* touch, tw::TouchEvent*) { return fireOnTouchDown(touch); }

// kSource and the line passed here make a failed state check point at this file, not at the shared
// helper.
void ZorBeganMenu::touchMoved(tw::Touch* touch, tw::TouchEvent*) { followTouch(touch, kSource, __func__, __LINE__); }

void ZorBeganMenu::touchEnded(tw::Touch*, tw::TouchEvent*) {
    // Already fired on touch-down: the release only lets the item go.
    letGoOfTouch("[Menu ccTouchEnded] -- invalid state", kSource, __func__, __LINE__);
}

void ZorBeganMenu::touchCancelled(tw::Touch*, tw::TouchEvent*) {
    letGoOfTouch("[Menu ccTouchCancelled] -- invalid state", kSource, __func__, __LINE__);
}
