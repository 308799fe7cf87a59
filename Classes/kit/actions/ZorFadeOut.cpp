/*
 * Builds the engine's fade-out; the end opacity is fixed, so only time is given.
 */
#include "kit/actions/ZorFadeOut.h"

tw::FadeOut* ZorFadeOut::applyFadeOut(float duration) {
    return tw::FadeOut::create(duration);
}
