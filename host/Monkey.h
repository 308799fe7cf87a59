#pragma once
// The monkey: a seeded random player that plays the game headless through the driver,
// whatever screen is up. It aims taps and drags at the sprites that are visible, and
// sends back keys, squeezes, ad callbacks, pauses, surfaces and bridge messages. Every
// line it plays is an ordinary driver script line, so what it did replays with the
// driver as it stands.
//
// Between lines it holds the game to what must always be true:
//   - the settings file, whenever there is one, is XML a strict reader takes;
//   - no looping sound plays on once the screen that started it has gone;
//   - from any screen past character selection the back key leads back to it
//     (checked after every back key sent there, and at the end by pressing it: the
//     check is written into the script as "# expect scene SelectionView" so a replay
//     checks it again);
//   - once every finger has been up (or cancelled) for 2 s, no drag is held: no finger
//     owns one, no drag's loop sound is on, no sticker follows a finger (a failure is
//     written into the script as "# expect at rest");
// It sends what a child's hands do: cancelled drags, second fingers during a drag and
// palms of several touches at once. It spreads its lines over the screens, heading
// through the real buttons for the screen it has played least once it has stayed on
// one a while.
// and the controller (in its own process) sees crashes, sanitizer reports and lines that
// never finish. A failure prints its seed and a script shrunk to the lines that still
// make it fail.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/HostOptions.h"

namespace tw {

class Application;

struct MonkeyOptions {
    HostOptions host;        // assets, frame; the settings file is the monkey's own per run
    uint64_t seed = 1;
    int runs = 1;             // seeds seed, seed + 1, ...
    long events = 500;        // lines played per run (the checks' own lines not counted)
    std::string outDir = "monkey-out";
    int lineSeconds = 120;    // a line (its frames) taking longer is a frame that never ends
    int shrinkRuns = 250;     // replays the shrinker may spend
    std::string failOn;       // a played line starting with this fails (tries the shrinker)
    std::string crashOn;      // a played line starting with this aborts the game (tries the crash path)
    // A planted fault: the treatment and front screens drop cancelled touches, so a
    // cancelled drag is never ended (tries the drag check and its shrinker).
    bool plantIgnoredCancels = false;
    std::string replay;       // play this script with the checks instead of playing at random
    bool quiet = false;
    // A played run's process ends without the exit-time work (leak check included):
    // for runs forked from a test process, whose own leftovers are not the game's.
    bool exitAtOnce = false;
    // The game played; unset: the game's own application.
    std::function<std::unique_ptr<Application>()> makeApp;
};

// Runs the monkey as the options say; the process exit code (0: every run held, 1: a
// run failed and was reported, 2: bad options or files).
int runMonkey(const MonkeyOptions& options);

// The smallest sublist of `lines` (in order) for which `fails` still holds, found by
// delta debugging within `budget` calls of `fails`, then with taps and drags that only
// let time pass turned into waits, and waits in a row joined. `lines` itself must fail.
std::vector<std::string> shrinkLines(std::vector<std::string> lines,
                                     const std::function<bool(const std::vector<std::string>&)>& fails, int budget);

}  // namespace tw
