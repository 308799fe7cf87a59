#pragma once
// How a sticker follows two fingers: it grows or shrinks by the change of their distance,
// within its limits, and moves so that it keeps its place between them.
#include "engine/base/Geometry.h"

class StickerPinch {
public:
    struct Result {
        float scale;         // the sticker's new scale (the same on both axes)
        tw::Point position;  // its new position
    };

    // a, b: the two fingers now; a0, b0: where they were. `scale` and `position` are the
    // sticker's. The ratio of the distances is 1 when either is 0; the new scale stays
    // within [minScale, maxScale]; the sticker then moves to the midpoint of
    // a + (position - a0) k and b + (position - b0) k, k being new scale / old scale.
    // Fingers at no number or at infinity change neither scale nor place.
    static Result follow(tw::Point a, tw::Point a0, tw::Point b, tw::Point b0, float scale,
                         tw::Point position, float minScale, float maxScale);
};
