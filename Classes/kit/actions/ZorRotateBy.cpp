/*
 * Builds a relative turn, so running 90 twice adds 180 in all.
 */
#include "kit/actions/ZorRotateBy.h"

tw::RotateBy* ZorRotateBy::applyRotate(float duration, float angle) {
    return tw::RotateBy::create(duration, angle);
}
