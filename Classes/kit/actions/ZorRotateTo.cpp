/*
 * Builds a RotateBy, so `angle` is an amount to add and not a final heading.
 */
#include "kit/actions/ZorRotateTo.h"

tw::RotateBy* ZorRotateTo::applyRotate(float duration, float angle) {
    return tw::RotateBy::create(duration, angle);
}
