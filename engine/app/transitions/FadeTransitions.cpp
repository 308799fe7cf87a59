/*
 * Blends by opacity alone, with each frame worked out from t. The dissolve lays a captured picture
 * of the new scene over the old one; the colour fade draws one scene directly with a curtain over
 * it, and swaps scenes at t = 0.5, when the curtain is opaque.
 */
#include "engine/app/transitions/FadeTransitions.h"

#include <cmath>

#include "engine/scene/Scene.h"

namespace tw {
namespace {
// Clamped first, since a value beyond 0 to 1 would not fit the byte; 0.5 gives 127.5, rounded to
// 128.
uint8_t byteOf(float f) { return static_cast<uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255)); }
}  // namespace

TransitionDissolve* TransitionDissolve::create(float duration, Scene* incoming) {
    return finishCreate(new TransitionDissolve(), duration, incoming);
}

void TransitionDissolve::drawTransition(Renderer& r, const AffineTransform& parentToWorld, float t) {
    if (t >= 1) return in_->visit(r, parentToWorld);
    if (out_) out_->visit(r, parentToWorld);
    if (t <= 0) return;
    // Only the new scene needs a picture of its own: its opacity applies to it as a whole.
    picture_.capture(r, in_);
    picture_.draw(r, parentToWorld, byteOf(t));
}

TransitionFadeThroughColor* TransitionFadeThroughColor::create(float duration, Scene* incoming, Color3B color) {
    auto* t = finishCreate(new TransitionFadeThroughColor(), duration, incoming);
    if (t) t->color_ = color;
    return t;
}

void TransitionFadeThroughColor::drawTransition(Renderer& r, const AffineTransform& parentToWorld, float t) {
    if (t < 0.5f) {
        if (out_) out_->visit(r, parentToWorld);
        drawCurtain(r, color_, byteOf(t * 2));
    } else {
        in_->visit(r, parentToWorld);
        // Falls from 255 at t = 0.5 to 0 at t = 1.
        drawCurtain(r, color_, byteOf(2 - t * 2));
    }
}

}  // namespace tw
