#pragma once
// The one audio interface the game talks to: sound effects with ids and background
// music. Backends live beside this file (sdl/ plays through the sound device,
// recording/ plays nothing and writes every call to the event log).
//
// Files are named as the game names them; a backend resolves them against its asset
// folder. A file that cannot be read or decoded is logged once by name and plays as
// silence: it still gets an effect id, and every call on that id is harmless.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tw {

using EffectId = unsigned int;
// Never handed out: a caller may keep it as "no effect playing".
inline constexpr EffectId kNoEffect = 0;

class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;

    // The process-wide player. The host installs one at start-up; until then (and in
    // tests that install nothing) a recording player stands in, so no call is lost.
    static AudioPlayer& instance();
    // Takes ownership; null puts the stand-in recording player back.
    static void setInstance(std::unique_ptr<AudioPlayer> player);

    // --- effects --------------------------------------------------------------
    // Returns a fresh id, also for a file that plays as silence. A looping effect runs
    // until it is stopped; a one-shot effect's id goes stale when it ends.
    virtual EffectId playEffect(const std::string& file, bool loop = false) = 0;
    virtual void stopEffect(EffectId id) = 0;
    // Effects only: the music keeps playing.
    virtual void stopAllEffects() = 0;
    virtual void pauseEffect(EffectId id) = 0;
    virtual void resumeEffect(EffectId id) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void preloadEffect(const std::string& file) = 0;
    // Stops whatever still plays the file, then drops its data.
    virtual void unloadEffect(const std::string& file) = 0;
    // 0..1, clamped; applies to effects already playing too.
    virtual void setEffectsVolume(float volume) = 0;
    virtual float effectsVolume() const = 0;
    // Effects that have not ended or been stopped (paused ones included), oldest first.
    virtual std::vector<EffectId> liveEffects() const = 0;

    // --- background music -----------------------------------------------------
    // Replaces whatever music was playing.
    virtual void playMusic(const std::string& file, bool loop = false) = 0;
    // `release` also frees the decoded data; otherwise the next play of the same file
    // starts at once.
    virtual void stopMusic(bool release = false) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    // Back to the start; a stopped track starts playing again.
    virtual void rewindMusic() = 0;
    virtual void preloadMusic(const std::string& file) = 0;
    // Playing now (not paused, not ended).
    virtual bool isMusicPlaying() const = 0;
    // Music is loaded and would sound on play or resume (preloaded, paused or playing).
    virtual bool willPlayMusic() const = 0;
    virtual void setMusicVolume(float volume) = 0;
    virtual float musicVolume() const = 0;
    // The last file given to playMusic (empty when none or after a stop).
    virtual std::string musicFile() const = 0;
    virtual bool musicLoops() const = 0;
};

// Volumes outside 0..1 (or NaN) are pulled into range rather than refused.
float clampVolume(float volume);

}  // namespace tw
