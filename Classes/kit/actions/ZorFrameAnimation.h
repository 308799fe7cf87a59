#pragma once
// A frame animation from a list of picture names.
#include "engine/actions/Animate.h"
#include "engine/base/Array.h"

class ZorFrameAnimation {
public:
    // `names` holds text objects (ZorString), one picture file each, shown in order for
    // `delay` seconds apiece; the last one stays. Entries that are not text are skipped.
    // Returns a new autoreleased action lasting delay x count, not yet running.
    static tw::Animate* applyFrame(float delay, tw::Array* names);
};
