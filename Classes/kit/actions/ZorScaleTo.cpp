/*
 * Builds a scale to a fixed end value, with one value for both axes or one each.
 */
#include "kit/actions/ZorScaleTo.h"

tw::ScaleTo* ZorScaleTo::applyScale(float duration, float scale) {
    return tw::ScaleTo::create(duration, scale);
}

tw::ScaleTo* ZorScaleTo::applyScale(float duration, float scaleX, float scaleY) {
    return tw::ScaleTo::create(duration, scaleX, scaleY);
}
