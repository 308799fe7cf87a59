/*
 * Builds the engine's X flip from a duration alone; no grid size is passed.
 */
#include "kit/effects/ZorFlipX3D.h"

tw::FlipX3D* ZorFlipX3D::applyFlipX3D(float duration) { return tw::FlipX3D::create(duration); }
