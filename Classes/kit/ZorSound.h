#pragma once
// Sound effects and background music through the engine's shared audio player. None of
// these looks at the game's sound switch: callers test it first.
#include <string>

class ZorSound {
public:
    // Returns the player's effect id; keep it to stop a looping effect.
    static unsigned int playEffect(const std::string& file);
    static unsigned int playEffect(const std::string& file, bool loop);
    static void stopEffect(unsigned int id);
    static void stopAllEffects();
    static void pauseEffect(unsigned int id);
    static void resumeEffect(unsigned int id);
    static void pauseAllEffects();
    static void resumeAllEffects();
    static void preloadEffect(const std::string& file);
    static void unloadEffect(const std::string& file);
    // 0.0 to 1.0.
    static void applyEffectsVolume(float volume);
    static float fetchEffectsVolume();

    static void playMusic(const std::string& file);
    static void playMusic(const std::string& file, bool loop);
    static void stopMusic();
    // `release` also frees the music's data.
    static void stopMusic(bool release);
    static void pauseMusic();
    static void resumeMusic();
    static void rewindMusic();
    static void applyPreloadMusic(const std::string& file);
    // Music is loaded and would sound on play or resume.
    static bool checkPlayMusic();
    static bool checkMusicPlaying();
    static void applyMusicVolume(float volume);
    static float fetchMusicVolume();
};
