/*
 * Forwards each call to the engine's one shared audio player and keeps no state of its own, so a
 * volume or a stop-all set by one caller holds for the others too. The short forms fill in a
 * default: effects and music do not loop, and stopMusic does not release the music's data. The id
 * that playEffect returns is what the calls for a single effect take.
 */
#include "kit/ZorSound.h"

#include "engine/audio/AudioPlayer.h"

namespace {
// Looked up on each call, so no reference to the player is stored here.
tw::AudioPlayer& player() { return tw::AudioPlayer::instance(); }
}  // namespace

unsigned int ZorSound::playEffect(const std::string& file) { return player().playEffect(file, false); }
unsigned int ZorSound::playEffect(const std::string& file, bool loop) { return player().playEffect(file, loop); }
void ZorSound::stopEffect(unsigned int id) { player().stopEffect(id); }
void ZorSound::stopAllEffects() { player().stopAllEffects(); }
void ZorSound::pauseEffect(unsigned int id) { player().pauseEffect(id); }
void ZorSound::resumeEffect(unsigned int id) { player().resumeEffect(id); }
void ZorSound::pauseAllEffects() { player().pauseAllEffects(); }
void ZorSound::resumeAllEffects() { player().resumeAllEffects(); }
void ZorSound::preloadEffect(const std::string& file) { player().preloadEffect(file); }
void ZorSound::unloadEffect(const std::string& file) { player().unloadEffect(file); }
void ZorSound::applyEffectsVolume(float volume) { player().setEffectsVolume(volume); }
float ZorSound::fetchEffectsVolume() { return player().effectsVolume(); }

void ZorSound::playMusic(const std::string& file) { player().playMusic(file, false); }
void ZorSound::playMusic(const std::string& file, bool loop) { player().playMusic(file, loop); }
void ZorSound::stopMusic() { player().stopMusic(false); }
void ZorSound::stopMusic(bool release) { player().stopMusic(release); }
void ZorSound::pauseMusic() { player().pauseMusic(); }
void ZorSound::resumeMusic() { player().resumeMusic(); }
void ZorSound::rewindMusic() { player().rewindMusic(); }
void ZorSound::applyPreloadMusic(const std::string& file) { player().preloadMusic(file); }
// Asks whether music could play, while checkMusicPlaying asks whether it is playing now.
bool ZorSound::checkPlayMusic() { return player().willPlayMusic(); }
bool ZorSound::checkMusicPlaying() { return player().isMusicPlaying(); }
void ZorSound::applyMusicVolume(float volume) { player().setMusicVolume(volume); }
float ZorSound::fetchMusicVolume() { return player().musicVolume(); }
