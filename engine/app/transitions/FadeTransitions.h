#pragma once
// Transitions by opacity: the new scene dissolving in over the old, or both through a
// colour. Every create() returns an autoreleased transition (null without a scene).
#include "engine/app/transitions/CapturedScene.h"

namespace tw {

class TransitionDissolve : public EffectTransition {
public:
    static TransitionDissolve* create(float duration, Scene* incoming);

protected:
    void drawTransition(Renderer& r, const AffineTransform& parentToWorld, float t) override;

private:
    TransitionDissolve() = default;
    CapturedScene picture_;
};

// The old scene fades to the colour over the first half, the new one comes out of it
// over the second.
class TransitionFadeThroughColor : public EffectTransition {
public:
    static TransitionFadeThroughColor* create(float duration, Scene* incoming, Color3B color = {0, 0, 0});

protected:
    void drawTransition(Renderer& r, const AffineTransform& parentToWorld, float t) override;

private:
    TransitionFadeThroughColor() = default;
    Color3B color_{0, 0, 0};
};

}  // namespace tw
