#pragma once
// The desktop host: an SDL2 window presenting the renderer's frames, real time capped
// per frame, the mouse as one finger, touch screens as fingers, Esc and Backspace as
// the back key, and focus loss as the app going to the background. The host's own side
// is on keys: F5 and F6 ask for a squeeze of "90" and "99", F7 and F8 are the video-ad
// callbacks (an ad is available, a video was shown); a plain strip stands in for the
// banner in the space a squeeze frees, and message boxes show in the window's title.
// The frame is the window's drawing area in pixels, whatever its shape: a resize is a
// new surface to the game, and F10 gives the window the next of the shapes phones and
// tablets have (2:3, 16:9, 20:9, 3:4, portrait).
#include <iosfwd>

#include "engine/app/HostOptions.h"

namespace tw {

class Application;

// Exit code of the desktop run when no window can be opened at all.
inline constexpr int kNoDisplayExitCode = 3;

// Opens the window, launches `app` and runs until the window is closed. Returns 0 then,
// 1 when the game did not launch, kNoDisplayExitCode (after saying so on `err`) when
// there is no display to open a window on.
int runDesktop(const HostOptions& options, Application& app, std::ostream& err);

}  // namespace tw
