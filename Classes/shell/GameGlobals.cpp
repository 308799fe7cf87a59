/*
 * Defines the process-wide game state, its two resets and its listing in the state registry.
 * Scenes read and write the variables directly, and a tap listener installed during static
 * initialisation fills getposX and getposY. The larger reset builds on the smaller one, so a
 * variable added to resetCharacterAndTasks is covered by both.
 */
#include "shell/GameGlobals.h"

#include <algorithm>

#include "engine/base/StateRegistry.h"
#include "kit/ui/ZorScrollview.h"

int all_character = 1;
int all_sound = 3;
int button_enable[5] = {0, 0, 0, 0, 0};
int button_enable2[5] = {0, 0, 0, 0, 0};
int button_enable3[5] = {0, 0, 0, 0, 0};
float ScalePixels = 100.0f;
bool IsScaleWithAnimation = false;
float getposX = 0;
float getposY = 0;
ZorScroll* Brush_Button_Panel_Menu = nullptr;
ZorScroll* Paint1_Button_Panel_Menu = nullptr;
ZorScroll* Paint2_Button_Panel_Menu = nullptr;
ZorScroll* Buttons_Button_Panel_Menu = nullptr;
ZorScroll* Stickers_Button_Panel_Menu = nullptr;

namespace {
// Wherever the game runs, a tap that fires a scrolling-menu item leaves its point here.
void recordMenuTap(tw::Point location) {
    getposX = location.x;
    getposY = location.y;
}
// The comma expression installs the listener as a side effect of initialising this constant; the
// value true only gives the expression something to store.
const bool kMenuTapsRecorded = (ZorScrollingMenu::applyTapListener(&recordMenuTap), true);
}  // namespace

// Leaves all_sound alone, so picking a new patient keeps the player's sound setting.
void resetCharacterAndTasks() {
    all_character = 1;
    std::fill(std::begin(button_enable), std::end(button_enable), 0);
    std::fill(std::begin(button_enable2), std::end(button_enable2), 0);
    std::fill(std::begin(button_enable3), std::end(button_enable3), 0);
}

void resetGameGlobals() {
    resetCharacterAndTasks();
    all_sound = 3;
    ScalePixels = 100.0f;
    IsScaleWithAnimation = false;
    getposX = 0;
    getposY = 0;
    // Only the pointers are cleared; nothing is released here.
    Brush_Button_Panel_Menu = nullptr;
    Paint1_Button_Panel_Menu = nullptr;
    Paint2_Button_Panel_Menu = nullptr;
    Buttons_Button_Panel_Menu = nullptr;
    Stickers_Button_Panel_Menu = nullptr;
}

void registerGameGlobals() {
    auto& registry = tw::StateRegistry::instance();
    // The registry gets addresses, and each array length must match its declaration.
    registry.watchGlobalInt("all_character", &all_character);
    registry.watchGlobalInt("all_sound", &all_sound);
    registry.watchGlobalIntArray("button_enable", button_enable, 5);
    registry.watchGlobalIntArray("button_enable2", button_enable2, 5);
    registry.watchGlobalIntArray("button_enable3", button_enable3, 5);
    registry.watchGlobalFloat("ScalePixels", &ScalePixels);
    registry.watchGlobalBool("IsScaleWithAnimation", &IsScaleWithAnimation);
    registry.watchGlobalFloat("getposX", &getposX);
    registry.watchGlobalFloat("getposY", &getposY);
}
