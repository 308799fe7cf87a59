#include "engine/actions/Animate.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

namespace tw {

Animate* Animate::create(Animation* animation) {
    if (!animation) {
        logError("Animate: no animation; no action made");
        return nullptr;
    }
    auto* a = new Animate();
    a->animation_ = RefPtr<Animation>::retain(animation);
    a->initWithDuration(animation->duration() * static_cast<float>(std::max(animation->loops(), 1u)));
    a->autorelease();
    return a;
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    shown_ = -1;
    original_.reset();
    sprite_ = dynamic_cast<Sprite*>(target);
    if (target && !sprite_) {
        logError("Animate: the node (%s) is not a sprite; no frames are shown", target->typeName());
        return;
    }
    if (sprite_ && animation_->restoreOriginalFrame())
        original_ = RefPtr<SpriteFrame>::retain(sprite_->displayFrame());
}

void Animate::stop() {
    // A sprite being destroyed stops its actions from its destructor: its count is
    // already zero and it must not be touched.
    if (original_ && sprite_ && target_ && target_->referenceCount() > 0) sprite_->setDisplayFrame(original_.get());
    // The sprite stays known (only used while there is a target): a composite may
    // re-attach this action when an ease takes it back in time.
    shown_ = -1;
    ActionInterval::stop();
}

void Animate::update(float t) {
    if (std::isfinite(duration_)) updateAt(static_cast<double>(t) * duration_);
}

void Animate::updateAt(double seconds) {
    if (!sprite_ || !target_) return;
    const auto& frames = animation_->frames();
    if (frames.empty()) return;
    const long n = static_cast<long>(frames.size());
    const long total = n * std::max<long>(animation_->loops(), 1);
    const double delay = animation_->delayPerUnit();
    // Frame times are floats: a step within a hair of a frame's start shows that frame.
    long k = delay > 0 ? static_cast<long>(std::floor((seconds + kActionTimeEpsilon) / delay)) : total - 1;
    k = std::clamp(k, 0L, total - 1);
    const int index = static_cast<int>(k % n);
    if (index == shown_) return;
    shown_ = index;
    sprite_->setDisplayFrame(frames[static_cast<size_t>(index)]);
}

}  // namespace tw
