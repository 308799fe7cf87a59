#pragma once
// Opacity to a value in 0..255.
// Returns a new autoreleased action, not yet running.
#include <cstdint>

#include "engine/actions/ActionInterval.h"

class ZorFadeTo {
public:
    static tw::FadeTo* applyFade(float duration, uint8_t opacity);
};
