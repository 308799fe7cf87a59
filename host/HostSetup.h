#pragma once
// What both hosts do with the command line before the game launches.
#include "engine/app/HostOptions.h"

namespace tw {

// Publishes the options to the game and points the asset search path, the language
// answer and the stored-settings file where they say. Also sizes the director's frame.
void applyHostOptions(const HostOptions& options);

// A new drawing surface of `width` x `height` pixels, as the headless driver's "host
// surface" line and the desktop window's resizes give it: the frame takes its size (the
// window is fitted over it again), then the game hears of the surface through its hook.
// A size without area is logged and changes nothing.
void changeSurface(int width, int height);

}  // namespace tw
