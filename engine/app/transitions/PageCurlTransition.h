#pragma once
// The old scene curls away like a page turned forward: from the bottom-right corner the
// page rolls over a cylinder towards the top left, its back (lighter) showing, until it
// has left the window and the new scene lies open. create() returns an autoreleased
// transition (null without a scene).
#include "engine/app/transitions/CapturedScene.h"

namespace tw {

class TransitionPageCurl : public EffectTransition {
public:
    // `backwards` curls the page in from the top left instead.
    static TransitionPageCurl* create(float duration, Scene* incoming, bool backwards = false);
    bool isBackwards() const { return backwards_; }

protected:
    void drawTransition(Renderer& r, const AffineTransform& parentToWorld, float t) override;

private:
    TransitionPageCurl();
    void bend(float t);
    bool backwards_ = false;
    GridMesh mesh_;
    CapturedScene picture_;
};

}  // namespace tw
