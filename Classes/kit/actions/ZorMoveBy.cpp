/*
 * Builds a relative move, packing x and y into the offset.
 */
#include "kit/actions/ZorMoveBy.h"

tw::MoveBy* ZorMoveBy::applyMove(float duration, float x, float y) {
    return tw::MoveBy::create(duration, {x, y});
}
