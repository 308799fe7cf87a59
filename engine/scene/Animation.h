#pragma once
// A frame animation: sprite frames shown in order, each for `delayPerUnit` seconds, and
// a cache of named animations.
#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace tw {

class SpriteFrame;

class Animation : public Ref {
public:
    // Autoreleased, empty.
    static Animation* create();
    // Autoreleased; the animation retains the frames.
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames,
                                             float delayPerUnit = 0);
    ~Animation() override;

    // Null frames are ignored (the caller has logged why it has none).
    void addSpriteFrame(SpriteFrame* frame);
    // The whole picture of `file`, loaded through the texture cache (a missing one shows
    // the magenta placeholder and is logged there).
    void addSpriteFrameWithFileName(const std::string& file);

    void setDelayPerUnit(float seconds) { delay_ = seconds; }
    float delayPerUnit() const { return delay_; }
    // Seconds the whole animation lasts (one loop).
    float duration() const { return delay_ * static_cast<float>(frames_.size()); }
    const std::vector<SpriteFrame*>& frames() const { return frames_; }
    // Whether the sprite shows the frame it had before the animation when it ends.
    void setRestoreOriginalFrame(bool r) { restoreOriginal_ = r; }
    bool restoreOriginalFrame() const { return restoreOriginal_; }
    // How many times an animate action plays it (1 by default).
    void setLoops(unsigned n) { loops_ = n; }
    unsigned loops() const { return loops_; }

private:
    Animation() = default;

    std::vector<SpriteFrame*> frames_;
    float delay_ = 0;
    bool restoreOriginal_ = false;
    unsigned loops_ = 1;
};

// Named animations shared between screens. The cache retains what it holds.
class AnimationCache {
public:
    static AnimationCache& instance();
    // Drops every animation (the director's reset calls nothing here; tests may).
    static void purge();

    void addAnimation(Animation* animation, const std::string& name);
    // Null when none has that name.
    Animation* animationByName(const std::string& name) const;
    void removeAnimationByName(const std::string& name);
    void removeAll();
    ~AnimationCache();

private:
    AnimationCache() = default;
    std::map<std::string, Animation*> animations_;
};

}  // namespace tw
