/*
 * Builds a relative scale, with one factor for both axes or one each; factor 2 takes scale 1.5 to
 * 3.
 */
#include "kit/actions/ZorScaleBy.h"

tw::ScaleBy* ZorScaleBy::applyScale(float duration, float factor) {
    return tw::ScaleBy::create(duration, factor);
}

tw::ScaleBy* ZorScaleBy::applyScale(float duration, float factorX, float factorY) {
    return tw::ScaleBy::create(duration, factorX, factorY);
}
