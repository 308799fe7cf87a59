#include "design/StickerPinch.h"

#include <algorithm>
#include <cmath>

StickerPinch::Result StickerPinch::follow(tw::Point a, tw::Point a0, tw::Point b, tw::Point b0, float scale,
                                          tw::Point position, float minScale, float maxScale) {
    const float d = a.distance(b), d0 = a0.distance(b0);
    float ratio = (d > 0 && d0 > 0) ? d / d0 : 1.0f;
    // Fingers reported at no number, or past float's range, say nothing about a pinch.
    if (!std::isfinite(ratio)) ratio = 1.0f;
    float grown = std::clamp(scale * ratio, minScale, maxScale);
    if (!std::isfinite(grown)) grown = minScale;
    // A sticker at scale 0 cannot say how much it grew: it keeps its place.
    const float k = scale != 0 ? grown / scale : 1.0f;
    const tw::Point viaA = a + (position - a0) * k;
    const tw::Point viaB = b + (position - b0) * k;
    const tw::Point middle = (viaA + viaB) * 0.5f;
    if (!std::isfinite(middle.x) || !std::isfinite(middle.y)) return {grown, position};
    return {grown, middle};
}
