/*
 * Builds the engine's fade-in; the end opacity is fixed, so only time is given.
 */
#include "kit/actions/ZorFadeIn.h"

tw::FadeIn* ZorFadeIn::applyFadeIn(float duration) {
    return tw::FadeIn::create(duration);
}
