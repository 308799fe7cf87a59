#pragma once
// The player for headless runs and tests: it plays nothing, records every call in the
// event log as a "sound" event, and keeps the state a real player would have so that
// dumps and tests can ask for it.
//
// Nothing is rendered, so a one-shot effect is over as soon as it is recorded: only
// looping effects stay live until stopped. One-shot music, on the other hand, keeps
// "playing" until stopped, as a real track would for far longer than a test looks.
#include <map>
#include <set>
#include <string>

#include "engine/audio/AudioPlayer.h"

namespace tw {

class RecordingAudioPlayer : public AudioPlayer {
public:
    RecordingAudioPlayer() = default;
    // With a folder set, each file is checked once there, a missing or undecodable one
    // logged by name as the sounding player logs it; without one nothing is checked.
    void setAssetRoot(std::string folder) { root_ = std::move(folder); }

    EffectId playEffect(const std::string& file, bool loop = false) override;
    void stopEffect(EffectId id) override;
    void stopAllEffects() override;
    void pauseEffect(EffectId id) override;
    void resumeEffect(EffectId id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void preloadEffect(const std::string& file) override;
    void unloadEffect(const std::string& file) override;
    void setEffectsVolume(float volume) override;
    float effectsVolume() const override { return effectsVolume_; }
    std::vector<EffectId> liveEffects() const override;
    bool isEffectPaused(EffectId id) const;
    std::string effectFile(EffectId id) const;

    void playMusic(const std::string& file, bool loop = false) override;
    void stopMusic(bool release = false) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void rewindMusic() override;
    void preloadMusic(const std::string& file) override;
    bool isMusicPlaying() const override { return music_ == MusicState::Playing; }
    bool willPlayMusic() const override;
    void setMusicVolume(float volume) override;
    float musicVolume() const override { return musicVolume_; }
    std::string musicFile() const override { return musicFile_; }
    bool musicLoops() const override { return musicLoop_; }

private:
    enum class MusicState { None, Preloaded, Playing, Paused, Stopped };
    struct LiveEffect {
        std::string file;
        bool paused = false;
    };
    void check(const std::string& file);

    std::string root_;
    std::set<std::string> checked_;
    EffectId nextId_ = 1;
    std::map<EffectId, LiveEffect> effects_;
    float effectsVolume_ = 1;
    float musicVolume_ = 1;
    MusicState music_ = MusicState::None;
    std::string musicFile_;
    std::string preloaded_;
    bool musicLoop_ = false;
};

}  // namespace tw
