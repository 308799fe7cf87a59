#pragma once
// The window of points laid over the frame of pixels: the largest uniform scale that
// keeps all of the window on the frame, centred. Where the frame is taller or wider than
// the window, the bands beside it (the margins) show more of the same points, so the
// frame shows a rectangle of points that holds the window and may reach past it. Also
// the conversions between view pixels (origin top-left, y down) and window points
// (origin bottom-left, y up). The director owns the fit and hands a copy to whoever maps
// points to pixels.
#include <algorithm>

#include "engine/base/Geometry.h"

namespace tw {

struct ViewFit {
    Size frame{640, 960};   // pixels
    Size window{320, 480};  // points (the design resolution)
    float scale = 2;        // frame pixels per window point
    Vec2 offset;            // the window's origin in the frame; positive where margins show

    // Fits the window over the frame again; a window or frame without area keeps the old fit.
    void refit() {
        if (!(window.width > 0) || !(window.height > 0) || !(frame.width > 0) || !(frame.height > 0)) return;
        scale = std::min(frame.width / window.width, frame.height / window.height);
        offset = {(frame.width - window.width * scale) / 2, (frame.height - window.height * scale) / 2};
    }
    Vec2 toWindow(Vec2 viewPixels) const {
        return {(viewPixels.x - offset.x) / scale, window.height - (viewPixels.y - offset.y) / scale};
    }
    Vec2 toView(Vec2 point) const {
        return {point.x * scale + offset.x, (window.height - point.y) * scale + offset.y};
    }
    // The window points the whole frame shows: the window itself and the margins beside it.
    Rect visible() const {
        const Vec2 low = toWindow({0, frame.height});
        return {low.x, low.y, frame.width / scale, frame.height / scale};
    }
    bool hasMargins() const { return offset.x > 0 || offset.y > 0; }
};

}  // namespace tw
