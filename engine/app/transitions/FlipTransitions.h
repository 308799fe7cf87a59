#pragma once
// The screen turned over like a card: the old scene on its front for the first half, the
// new one on its back for the second, in perspective; the zooming kinds also shrink to
// half size at the turn. Every create() returns an autoreleased transition.
#include "engine/app/transitions/CapturedScene.h"

namespace tw {

enum class FlipAxis { Diagonal, LeftRight, UpDown };

class TransitionCardFlip : public EffectTransition {
public:
    static TransitionCardFlip* create(float duration, Scene* incoming, FlipAxis axis, bool zoom = false);
    FlipAxis axis() const { return axis_; }
    bool zooms() const { return zoom_; }

protected:
    void drawTransition(Renderer& r, const AffineTransform& parentToWorld, float t) override;

private:
    TransitionCardFlip();
    FlipAxis axis_ = FlipAxis::LeftRight;
    bool zoom_ = false;
    GridMesh mesh_;
    CapturedScene picture_;
};

}  // namespace tw
