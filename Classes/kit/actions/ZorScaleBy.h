#pragma once
// Multiplies the scale.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/ActionInterval.h"

class ZorScaleBy {
public:
    static tw::ScaleBy* applyScale(float duration, float factor);
    static tw::ScaleBy* applyScale(float duration, float factorX, float factorY);
};
