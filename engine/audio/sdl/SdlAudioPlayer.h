#pragma once
// The player you hear: SDL2_mixer output, every file decoded through FFmpeg into PCM
// so that mp3, m4a (AAC), ogg and wav all play alike. Effects run on mixer channels;
// the music is a decoded track on a channel of its own that effects never take, so
// nothing done to "all effects" reaches it.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioPlayer.h"

struct Mix_Chunk;

namespace tw {

class SdlAudioPlayer : public AudioPlayer {
public:
    // Owned by the caller. Null when no sound device can be opened (the reason is
    // logged); the host then falls back to the recording player. Relative file names
    // are looked up in `assetRoot`, or on the asset search path when it is empty.
    static std::unique_ptr<SdlAudioPlayer> create(std::string assetRoot = "");
    ~SdlAudioPlayer() override;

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

    void playMusic(const std::string& file, bool loop = false) override;
    void stopMusic(bool release = false) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void rewindMusic() override;
    void preloadMusic(const std::string& file) override;
    bool isMusicPlaying() const override;
    bool willPlayMusic() const override;
    void setMusicVolume(float volume) override;
    float musicVolume() const override { return musicVolume_; }
    std::string musicFile() const override { return musicFile_; }
    bool musicLoops() const override { return musicLoop_; }

    // The device's format, as decoded sounds are converted to it.
    int deviceRate() const { return rate_; }
    int deviceChannels() const { return channels_; }

private:
    struct Sound;  // PCM plus the mixer's view of it
    enum class MusicState { None, Playing, Paused, Stopped };

    SdlAudioPlayer(std::string root, int rate, int channels);
    // Null for a file that plays as silence (reported once).
    Sound* effectSound(const std::string& file);
    std::unique_ptr<Sound> decode(const std::string& file);
    // The channel that still plays `id`, or -1.
    int channelOf(EffectId id) const;
    int playOnFreeChannel(Mix_Chunk* chunk, bool loop);
    void startMusic();

    std::string root_;
    int rate_;
    int channels_;
    std::map<std::string, std::unique_ptr<Sound>> effects_;  // null value: plays as silence
    std::set<std::string> reported_;
    EffectId nextId_ = 1;
    std::vector<EffectId> onChannel_;          // index: mixer channel; kNoEffect when free
    std::map<EffectId, int> channels_of_;      // live ids that hold a channel
    std::set<EffectId> silentLoops_;           // looping ids of files that play as silence
    std::set<EffectId> silentPaused_;
    float effectsVolume_ = 1;

    std::unique_ptr<Sound> music_;
    std::string musicLoaded_;                  // the file `music_` holds (or failed to)
    std::unique_ptr<Sound> preloaded_;         // the next track, decoded ahead
    std::string preloadedFile_;
    std::string musicFile_;
    bool musicLoop_ = false;
    MusicState musicState_ = MusicState::None;
    float musicVolume_ = 1;
};

}  // namespace tw
