/*
 * Builds a fade to a chosen opacity; the uint8_t parameter wraps larger integers, so 256 arrives
 * as 0.
 */
#include "kit/actions/ZorFadeTo.h"

tw::FadeTo* ZorFadeTo::applyFade(float duration, uint8_t opacity) {
    return tw::FadeTo::create(duration, opacity);
}
