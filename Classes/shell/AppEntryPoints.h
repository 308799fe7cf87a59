#pragma once
// The game's side of the calls the host makes into it: the squeeze request, the two
// video-ad callbacks and the rendering surface being created. The Android glue, the
// desktop host and the headless driver all reach the game through these.
#include <string>

// The C rule for a decimal integer: leading white space, an optional sign, then digits;
// anything else ends the number and no digits give 0. Out of the int range it saturates
// (and `saturated`, when given, says so) instead of being undefined.
int parseSqueezeRequest(const std::string& text, bool* saturated = nullptr);

// Any thread. The request is handed to the main thread; there ScalePixels becomes n + 1,
// IsScaleWithAnimation is set and "<n> View Scale" is logged.
void ScaleMyView(const std::string& text);
// Any thread. On the main thread: a message box, then the stored flag
// "isAdColonyAdAvailable" is written and flushed at once.
void isAdColonyAdAvailable();
void AdColonyVideoShown();

// Main thread, from the renderer when its surface is created. The first surface of the
// process sizes the frame and launches the game (making the one GameApplication unless
// the host already made it); a later one means the drawing context was lost and made
// again: the drawing state is restored and "event_come_to_foreground" is posted.
void rendererInit(int width, int height);

// Points the engine's host hooks at the calls above (the desktop host and the driver call
// the hooks). Idempotent.
void registerHostEntryPoints();

// The notification posted when the drawing context comes back.
constexpr const char* kComeToForegroundNotification = "event_come_to_foreground";
