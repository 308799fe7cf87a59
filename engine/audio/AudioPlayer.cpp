/*
 * Owns the process-wide player, creating a recording one on demand when none is installed, and
 * limits volumes.
 */
#include "engine/audio/AudioPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/recording/RecordingAudioPlayer.h"

namespace tw {
namespace {

std::unique_ptr<AudioPlayer>& current() {
    static std::unique_ptr<AudioPlayer> player;
    return player;
}

}  // namespace

AudioPlayer& AudioPlayer::instance() {
    auto& p = current();
    if (!p) p = std::make_unique<RecordingAudioPlayer>();
    return *p;
}

void AudioPlayer::setInstance(std::unique_ptr<AudioPlayer> player) { current() = std::move(player); }

float clampVolume(float volume) {
    // NaN needs its own test, because std::clamp compares false on both sides and returns it
    // unchanged.
    if (std::isnan(volume)) return 0;
    return std::clamp(volume, 0.0f, 1.0f);
}

}  // namespace tw
