#pragma once
// Swirls the node about (x, y), in the node's own points.
// Returns a new autoreleased action, not yet running.
#include "engine/actions/grid/GridEffects.h"

class ZorTwirl {
public:
    static tw::Twirl* applyTwirl(float duration, int gx, int gy, float x, float y, int twirls,
                                 float amplitude);
};
