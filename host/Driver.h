#pragma once
// The headless driver: the game with no window and no sound device, on a simulated
// clock of exactly 1/60 s per frame, played by a script and inspected through dumps.
//
// Script lines (blank lines and lines starting with '#' are skipped; coordinates are in
// the 768 x 1024 design space, origin bottom-left):
//   wait S | frames N
//   touch began|moved|ended|cancelled ID X Y [ID X Y ...] | tap X Y | drag X1 Y1 X2 Y2 S N
//   key back
//   host scale TEXT | host ad-available | host video-shown | host pause | host resume
//   host surface W H
//   bridge JSON
//   dump | shot FILE | quit
// A line that cannot be read stops the run: its number and the reason go to `err`
// and the exit code is 2.
//
// A dump's "frame" counts the frames the script has stepped, also those spent in the
// background, so that it always agrees with "time". "host surface" is a new surface of
// that size (a context lost and made again, a phone turned, a window resized): the frame
// takes its size and the window is fitted over it again, then the game's renderer-init
// entry hears of it; the scenes stay as they are.
#include <iosfwd>

#include "engine/app/HostOptions.h"
#include "engine/base/Geometry.h"

namespace tw {

class Application;

// Where a script's point (design units, origin bottom-left) reaches the touch dispatcher:
// in view pixels of the running director's frame.
Vec2 designToView(Vec2 design);
// A script point for a view pixel that designToView takes back to exactly that pixel
// (a recording replays to the same floats), or the nearest there is.
Vec2 viewToDesign(Vec2 view);

// Sets up a fresh director, renderer, recording audio player and event log, launches
// `app`, then plays the script line by line as lines arrive, flushing `out` after each
// one. Returns the process exit code: 0 played through (or quit), 1 the game did not
// launch or a screenshot could not be written, 2 a bad script line.
int runDriver(const HostOptions& options, Application& app, std::istream& script, std::ostream& out,
              std::ostream& err);

}  // namespace tw
