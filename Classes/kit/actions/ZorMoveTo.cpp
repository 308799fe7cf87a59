/*
 * Builds a move to a fixed point, packing x and y into the destination.
 */
#include "kit/actions/ZorMoveTo.h"

tw::MoveTo* ZorMoveTo::applyMove(float duration, float x, float y) {
    return tw::MoveTo::create(duration, {x, y});
}
