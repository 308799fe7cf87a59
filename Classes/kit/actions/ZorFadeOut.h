#pragma once
// Opacity to 0.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/ActionInterval.h"

class ZorFadeOut {
public:
    static tw::FadeOut* applyFadeOut(float duration);
};
