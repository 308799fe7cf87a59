#pragma once
// Transitions that uncover one scene through a progress timer over the other: bars that
// grow from an edge, a corner or the centre, a bar that shrinks to the centre, and the
// clock-hand sweeps. Every create() returns an autoreleased transition.
#include "engine/app/transitions/CapturedScene.h"
#include "engine/scene/ProgressTimer.h"

namespace tw {

enum class WipeShape {
    FromCorner,          // the new scene grows from the bottom-left corner
    Horizontal,          // revealed left to right
    Vertical,            // revealed bottom to top
    FromCentre,          // the new scene grows from the centre outward
    ToCentre,            // the old scene shrinks towards the centre
    Clockwise,           // a clock hand sweeping from twelve o'clock
    CounterClockwise,
};

class TransitionWipe : public EffectTransition {
public:
    static TransitionWipe* create(float duration, Scene* incoming, WipeShape shape);
    WipeShape shape() const { return shape_; }
    // The timer that shows the scene on top (tests).
    ProgressTimer* timer() const { return timer_.get(); }

protected:
    void drawTransition(Renderer& r, const AffineTransform& parentToWorld, float t) override;

private:
    TransitionWipe() = default;
    void configure(float t);

    WipeShape shape_ = WipeShape::Horizontal;
    CapturedScene picture_;
    RefPtr<Sprite> sprite_;
    RefPtr<ProgressTimer> timer_;
    Texture* shownTexture_ = nullptr;
};

}  // namespace tw
