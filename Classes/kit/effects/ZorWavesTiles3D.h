#pragma once
// Whole tiles ride `waves` waves of depth.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/grid/TileEffects.h"

class ZorWavesTiles3D {
public:
    static tw::WavesTiles3D* applyWavesTiles3D(float duration, int gx, int gy, int waves, float amplitude);
};
