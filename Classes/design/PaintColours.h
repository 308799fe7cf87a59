#pragma once
// The studio's colours: the 22 pencils of the colour panels and the rainbow pencil's walk
// round the edge of the colour cube.

class PaintColours {
public:
    // Red, green and blue of the pencil on colour-panel item `item` (3 to 24; items 1 and
    // 2 are the eraser and the rainbow pencil, which have no colour of their own). Null
    // outside 3..24.
    static const int* pencil(int item);

    // One step of the rainbow pencil: one channel moves by one unit towards the next
    // corner of the cube (red, magenta, blue, cyan, green, yellow, red), and `phase`
    // (1 to 6) moves on at each corner. 1530 steps go once round. A colour or phase off
    // the walk (which the game never makes) is brought back onto it, never left to run
    // out of 0..255.
    static void rainbow_step(int colour[3], int& phase);

    static constexpr int kFirstPencil = 3;
    static constexpr int kLastPencil = 24;
    static constexpr int kStepsPerCycle = 1530;
};
