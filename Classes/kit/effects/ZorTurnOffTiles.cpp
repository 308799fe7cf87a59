/*
 * Needs just a duration and the gx by gy tile grid.
 */
#include "kit/effects/ZorTurnOffTiles.h"

tw::TurnOffTiles* ZorTurnOffTiles::applyTurnOffTiles(float duration, int gx, int gy) {
    return tw::TurnOffTiles::create(duration, {gx, gy});
}
