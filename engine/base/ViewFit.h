#pragma once
// The window of points laid over the frame of pixels with the no-border rule (the larger
// of the two axis scales, centred, the overflow cropped), and the conversions between
// view pixels (origin top-left, y down) and window points (origin bottom-left, y up).
// The director owns the fit and hands a copy to whoever maps points to pixels.
#include <algorithm>

#include "engine/base/Geometry.h"

namespace tw {

struct ViewFit {
    Size frame{640, 960};   // pixels
    Size window{320, 480};  // points (the design resolution)
    float scale = 2;        // frame pixels per window point
    Vec2 offset;            // the window's origin in the frame; negative where cropped

    // Fits the window over the frame again; a window without area keeps the old fit.
    void refit() {
        if (window.width <= 0 || window.height <= 0) return;
        scale = std::max(frame.width / window.width, frame.height / window.height);
        offset = {(frame.width - window.width * scale) / 2, (frame.height - window.height * scale) / 2};
    }
    Vec2 toWindow(Vec2 viewPixels) const {
        return {(viewPixels.x - offset.x) / scale, window.height - (viewPixels.y - offset.y) / scale};
    }
    Vec2 toView(Vec2 point) const {
        return {point.x * scale + offset.x, (window.height - point.y) * scale + offset.y};
    }
};

}  // namespace tw
