#pragma once
// Game state that outlives a scene. Plain process-wide variables, read and written on the
// main thread only.

// Window-point location (origin bottom left) of the last release that fired an item of a
// scrolling menu; the Design scene drops new stickers there.
extern float getposX, getposY;
