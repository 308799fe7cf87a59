/*
 * Packs the grid size and twirl centre for the engine's factory.
 */
#include "kit/effects/ZorTwirl.h"

tw::Twirl* ZorTwirl::applyTwirl(float duration, int gx, int gy, float x, float y, int twirls,
                                float amplitude) {
    return tw::Twirl::create(duration, {gx, gy}, {x, y}, twirls, amplitude);
}
