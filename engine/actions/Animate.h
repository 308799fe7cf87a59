#pragma once
// Frame animation: shows an animation's frames on a sprite, each for the animation's
// delay, in order (frame i during [i * delay, (i + 1) * delay)), as many times as the
// animation's loop count says. The last frame stays showing at the end, unless the
// animation asks for the sprite's original frame back, which then returns when the
// action ends or is stopped.
#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"

namespace tw {

class Animation;
class Sprite;
class SpriteFrame;

class Animate : public ActionInterval {
public:
    // Autoreleased; retains the animation. Null, with an error in the log, for no
    // animation.
    static Animate* create(Animation* animation);

    Animation* animation() const { return animation_.get(); }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    void updateAt(double seconds) override;
    // The index of the frame last shown, -1 before the first.
    int currentFrameIndex() const { return shown_; }

private:
    RefPtr<Animation> animation_;
    Sprite* sprite_ = nullptr;
    RefPtr<SpriteFrame> original_;
    int shown_ = -1;
};

}  // namespace tw
