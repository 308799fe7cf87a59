#pragma once
// Game state that outlives a scene. Plain process-wide variables, read and written on the
// main thread only (host requests are handed to the main thread before they land here).
// Every launch starts from the values below; nothing here is stored on disk.

class ZorScroll;

// The patient the player picked, 1..4. Back to 1 whenever character selection is created.
extern int all_character;
// The sound switch: 0 off, 1 on, 3 on as launched (the title screen turns 3 into 1).
extern int all_sound;

// Task states of phases 1, 2 and 3, five entries each: 0 open, 2 done and the tool on its
// way back, 5 complete and rewarded. Reset at launch and when character selection is made.
extern int button_enable[5];
extern int button_enable2[5];
extern int button_enable3[5];

// The vertical fit the host last asked for, in percent (its request + 1). 100 is unsqueezed.
extern float ScalePixels;
// A host request is waiting for the running scene to animate it.
extern bool IsScaleWithAnimation;

// Window-point location (origin bottom left) of the last release that fired an item of a
// scrolling menu; the Design scene drops new stickers there.
extern float getposX, getposY;

// The Design scene's five panel strips; null outside that scene's lifetime.
extern ZorScroll* Brush_Button_Panel_Menu;
extern ZorScroll* Paint1_Button_Panel_Menu;
extern ZorScroll* Paint2_Button_Panel_Menu;
extern ZorScroll* Buttons_Button_Panel_Menu;
extern ZorScroll* Stickers_Button_Panel_Menu;

// Puts every global above back to its launch value (the launch routine and tests).
void resetGameGlobals();
// Resets the character and the three task arrays (character selection's creation).
void resetCharacterAndTasks();
// Shows the globals in the headless driver's dumps. Idempotent.
void registerGameGlobals();
