#pragma once
// Scales to a value.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/ActionInterval.h"

class ZorScaleTo {
public:
    static tw::ScaleTo* applyScale(float duration, float scale);
    static tw::ScaleTo* applyScale(float duration, float scaleX, float scaleY);
};
