/*
 * Builds frame animations and keeps named ones alive in a single shared cache. Ownership is by
 * reference count: an animation holds one reference for each entry in its frame list, and the
 * cache holds one for each name. Lookups hand out the cache's pointer without adding a reference,
 * so a caller that keeps it past a removal must retain it.
 */
#include "engine/scene/Animation.h"

#include "engine/scene/SpriteFrame.h"

namespace tw {

Animation* Animation::create() {
    auto* a = new Animation();
    a->autorelease();
    return a;
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit) {
    Animation* a = create();
    for (SpriteFrame* f : frames) a->addSpriteFrame(f);
    a->delay_ = delayPerUnit;
    return a;
}

Animation::~Animation() {
    for (SpriteFrame* f : frames_) f->release();
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    frame->retain();
    frames_.push_back(frame);
}

void Animation::addSpriteFrameWithFileName(const std::string& file) { addSpriteFrame(SpriteFrame::create(file)); }

AnimationCache& AnimationCache::instance() {
    static AnimationCache cache;
    return cache;
}

void AnimationCache::purge() { instance().removeAll(); }

AnimationCache::~AnimationCache() { removeAll(); }

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (!animation) return;
    // Retained before the old entry is released, so storing the same animation again under its
    // name can't free it in between.
    animation->retain();
    auto it = animations_.find(name);
    if (it != animations_.end()) {
        it->second->release();
        it->second = animation;
    } else {
        animations_.emplace(name, animation);
    }
}

Animation* AnimationCache::animationByName(const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second;
}

void AnimationCache::removeAnimationByName(const std::string& name) {
    auto it = animations_.find(name);
    if (it == animations_.end()) return;
    Animation* a = it->second;
    animations_.erase(it);
    a->release();
}

void AnimationCache::removeAll() {
    // The map is emptied before the releases, so a destructor that reaches the cache meets no
    // half-released entries.
    auto all = std::move(animations_);
    animations_.clear();
    for (auto& [n, a] : all) a->release();
}

}  // namespace tw
