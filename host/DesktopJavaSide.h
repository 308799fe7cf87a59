#pragma once
// The part of the Java host the desktop window plays itself. On a phone, the back key on
// the game's root screens (splash and title) is handed to the host activity, which then
// finishes: the window closes the same way.

namespace tw {

// From now on, the game's root-screen back call closes the window (an SDL quit event).
void playJavaSideOnDesktop();
// Forgets it again (the window is gone).
void stopPlayingJavaSide();

}  // namespace tw
