#pragma once
// The frames of the phones and tablets children hold, portrait, and the window points
// each one shows: the whole 320 x 480 window at the largest scale that fits, centred,
// with margins above and below it on the tall frames and beside it on the wide one.
#include <cstdio>
#include <ostream>
#include <string>

namespace tw::test {

struct FrameShape {
    int width, height;               // pixels
    float x0, y0, x1, y1;            // the window points the frame shows, as corners
    std::string name() const {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%dx%d", width, height);
        return buf;
    }
};

inline void PrintTo(const FrameShape& shape, std::ostream* os) { *os << shape.name(); }

inline constexpr FrameShape kFrameShapes[] = {
    {640, 960, 0, 0, 320, 480},                                    // 2:3, the window exactly
    {1080, 1920, 0, -400.f / 9, 320, 480 + 400.f / 9},             // 16:9, 150 px bands
    {1080, 2400, 0, -1040.f / 9, 320, 480 + 1040.f / 9},           // 20:9, 390 px bands
    {1440, 3200, 0, -1040.f / 9, 320, 480 + 1040.f / 9},           // 20:9 at 4.5 px a point
    {1536, 2048, -20, 0, 340, 480},                                // 3:4, 85 px beside it
    {1200, 1920, 0, -16, 320, 496},                                // 16:10, 60 px bands
};

}  // namespace tw::test
