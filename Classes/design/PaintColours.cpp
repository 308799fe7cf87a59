#include "design/PaintColours.h"

#include <algorithm>

namespace {

// Items 3 to 24 of the colour strips, in order.
constexpr int kPencils[22][3] = {
    {235, 0, 0},     {89, 100, 0},    {100, 150, 236}, {122, 0, 0},    {208, 28, 112}, {235, 138, 0},
    {231, 182, 1},   {227, 206, 100}, {0, 0, 0},       {120, 236, 50}, {32, 0, 236},   {30, 146, 146},
    {38, 170, 208},  {135, 36, 132},  {177, 0, 236},   {147, 40, 10},  {235, 36, 132}, {185, 133, 57},
    {222, 191, 163}, {230, 231, 131}, {122, 123, 124}, {38, 43, 26},
};

// Each phase moves one channel one way while the other two stay at a corner's values.
struct Leg {
    int channel;  // 0 red, 1 green, 2 blue
    int step;     // +1 or -1
    int held[3];  // the channels that stay (-1 for the moving one)
};
constexpr Leg kLegs[6] = {
    {2, +1, {255, 0, -1}},  // red to magenta
    {0, -1, {-1, 0, 255}},  // magenta to blue
    {1, +1, {0, -1, 255}},  // blue to cyan
    {2, -1, {0, 255, -1}},  // cyan to green
    {0, +1, {-1, 255, 0}},  // green to yellow
    {1, -1, {255, -1, 0}},  // yellow to red
};

}  // namespace

const int* PaintColours::pencil(int item) {
    if (item < kFirstPencil || item > kLastPencil) return nullptr;
    return kPencils[item - kFirstPencil];
}

void PaintColours::rainbow_step(int colour[3], int& phase) {
    if (phase < 1 || phase > 6) phase = 1;
    const Leg& leg = kLegs[phase - 1];
    for (int c = 0; c < 3; ++c)
        if (leg.held[c] >= 0) colour[c] = leg.held[c];
    int& moving = colour[leg.channel];
    moving = std::clamp(moving + leg.step, 0, 255);
    if (moving == (leg.step > 0 ? 255 : 0)) phase = phase % 6 + 1;
}
