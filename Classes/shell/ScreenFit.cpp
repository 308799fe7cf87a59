#include "shell/ScreenFit.h"

#include <cmath>

#include "shell/GameGlobals.h"
#include "engine/actions/ActionInterval.h"
#include "engine/scene/Node.h"

namespace {
// Top centre: the top edge stays where it is while the bottom moves up.
constexpr tw::Vec2 kTopCentre{0.5f, 1.0f};
}  // namespace

void screenFitInit(tw::Node* layer) {
    if (!layer) return;
    layer->setAnchorPoint(kTopCentre);
    layer->setScaleY(ScalePixels / 100.0f);
    IsScaleWithAnimation = false;
}

void screenFitUpdate(tw::Node* layer) {
    if (!IsScaleWithAnimation || !layer) return;
    layer->setAnchorPoint(kTopCentre);
    // Truncated in floating point: a huge request must not overflow an int on the way.
    const float target = std::fabs(std::trunc(ScalePixels)) / 100.0f;
    layer->runAction(tw::ScaleTo::create(kScreenFitSeconds, 1.0f, target));
    IsScaleWithAnimation = false;
}
