/*
 * Builds the engine's Y flip from a duration alone; no grid size is passed.
 */
#include "kit/effects/ZorFlipY3D.h"

tw::FlipY3D* ZorFlipY3D::applyFlipY3D(float duration) { return tw::FlipY3D::create(duration); }
