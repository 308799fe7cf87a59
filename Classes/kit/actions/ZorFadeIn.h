#pragma once
// Opacity to 255.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/ActionInterval.h"

class ZorFadeIn {
public:
    static tw::FadeIn* applyFadeIn(float duration);
};
