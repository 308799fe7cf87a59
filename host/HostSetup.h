#pragma once
// What both hosts do with the command line before the game launches.
#include "engine/app/HostOptions.h"

namespace tw {

// Publishes the options to the game and points the asset search path, the language
// answer and the stored-settings file where they say. Also sizes the director's frame.
void applyHostOptions(const HostOptions& options);

}  // namespace tw
