/*
 * Swaps the timer's sprite as the percentage moves from one band to another. addState stores the
 * pictures, setPercentage searches them only once p lies outside the cached limits, and
 * makeCurrent moves key, limits and sprite together so that they stay in step.
 */
#include "kit/effects/ZorProgressTimerMulti.h"

namespace {

tw::Sprite* pictureSprite(const std::string& file, int opacity) {
    tw::Sprite* sprite = tw::Sprite::create(file);
    // Only the low byte counts, so 256 gives opacity 0.
    sprite->setOpacity(static_cast<uint8_t>(opacity & 0xff));
    return sprite;
}

}  // namespace

ZorProgressTimerMulti::ZorProgressTimerMulti() { setAnchorPoint({0.5f, 0.5f}); }

ZorProgressTimerMulti* ZorProgressTimerMulti::create() {
    ZorProgressTimerMulti* timer = createOwned();
    timer->autorelease();
    return timer;
}

ZorProgressTimerMulti* ZorProgressTimerMulti::createOwned() { return new ZorProgressTimerMulti(); }

void ZorProgressTimerMulti::addState(float minimum, float maximum, const std::string& file) {
    addState(minimum, maximum, file, 255);
}

void ZorProgressTimerMulti::addState(float minimum, float maximum, const std::string& file, int opacity) {
    ProgressStates state{tw::RefPtr<tw::Sprite>::retain(pictureSprite(file, opacity)), minimum, maximum};
    const int key = static_cast<int>(states_.size());
    if (states_.empty()) {
        currentState_ = key;
        currentMinimum_ = minimum;
        currentMaximum_ = maximum;
        // The timer draws a picture of its own until the first change of band; it looks
        // the same as the state's.
        setSprite(pictureSprite(file, opacity));
    }
    states_.emplace(key, std::move(state));
}

void ZorProgressTimerMulti::setPercentage(float p) {
    if (p < currentMinimum_ || p > currentMaximum_) {
        // Matches are applied in key order, so the last one stays. With bands [0, 30] and [30,
        // 100] and the first current, 30 keeps the first picture while 31 brings the second.
        for (const auto& [key, state] : states_)
            if (state.minimum <= p && p <= state.maximum) makeCurrent(key, state);
    }
    tw::ProgressTimer::setPercentage(p);
}

void ZorProgressTimerMulti::makeCurrent(int key, const ProgressStates& state) {
    currentState_ = key;
    currentMinimum_ = state.minimum;
    currentMaximum_ = state.maximum;
    setSprite(state.sprite.get());
}
