#pragma once
// What the host was told on its command line, for the game to read (the analytics
// endpoint, for instance). The host fills it in before the application launches.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/ViewFit.h"

namespace tw {

struct HostOptions {
    bool headless = false;
    // The scenario to play headless; "-" is standard input.
    std::string scriptPath;
    // Where pictures, sheets and sounds are looked up; empty: names as given.
    std::string assetsDir;
    // The frame in pixels (--frame); the director's own default unless told.
    Size frame = ViewFit{}.frame;
    // Seeds lrand48. Unset: the headless driver uses a fixed seed so that runs repeat,
    // the desktop host seeds from the time.
    std::optional<long> seed;
    // Overrides the locale's answer to the current-language query; empty: the locale.
    std::string language;
    // The stored-settings file; empty: the store's own default place.
    std::string settingsFile;
    // The analytics collection endpoint and property. Empty endpoint: hits are built and
    // logged, never sent.
    std::string analyticsUrl;
    std::string propertyId;
    // The desktop window writes what the player does there as a driver script to this
    // file (empty: no recording).
    std::string recordPath;
    // The drawing backend: "software", "gles" or "auto" (the GPU where there is one).
    std::string renderer = "auto";
};

// The options of this process (defaults until the host sets them).
const HostOptions& hostOptions();
void setHostOptions(const HostOptions& options);

}  // namespace tw
