/*
 * Plays effects and one music track by decoding each file whole into PCM in the device's format
 * and handing it to SDL_mixer channels. playEffect goes through the effects_ cache to a free
 * channel, and onChannel_ and channels_of_ tie effect ids to channels. Both can lag behind the
 * mixer, so channelOf checks an id before its channel is used. Music has its own track, state and
 * channel. A file that fails to decode is kept as a null Sound and plays as silence.
 */
#include "engine/audio/sdl/SdlAudioPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "engine/base/AssetRequests.h"
#include "engine/audio/sdl/AudioDecoder.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace tw {
namespace {

// Channel 0 is the music's; effects start at 1.
constexpr int kMusicChannel = 0;
constexpr int kFirstChannels = 32;
constexpr int kMaxChannels = 256;

// Rounds to the nearest mixer step: with MIX_MAX_VOLUME at 128, 0.3 comes to 38.4 and gives 38.
int mixVolume(float v) { return static_cast<int>(v * MIX_MAX_VOLUME + 0.5f); }

}  // namespace

struct SdlAudioPlayer::Sound {
    DecodedSound pcm;
    // Borrows pcm's buffer without a copy, so pcm.samples must not grow or be replaced while the
    // chunk exists.
    Mix_Chunk* chunk = nullptr;
    ~Sound() {
        // Halts every channel still playing it before the PCM goes.
        if (chunk) Mix_FreeChunk(chunk);
    }
};

std::unique_ptr<SdlAudioPlayer> SdlAudioPlayer::create(std::string assetRoot) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logError("Sound: no audio device (%s); playing silently", SDL_GetError());
        return nullptr;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        logError("Sound: the mixer cannot open the device (%s); playing silently", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // The device may have opened with other values than those asked for, and decoded PCM must
    // match what it really uses.
    Mix_QuerySpec(&rate, &format, &channels);
    if (format != AUDIO_S16SYS) {
        logError("Sound: the device refused 16-bit samples; playing silently");
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kFirstChannels);
    Mix_ReserveChannels(1);
    return std::unique_ptr<SdlAudioPlayer>(new SdlAudioPlayer(std::move(assetRoot), rate, channels));
}

SdlAudioPlayer::SdlAudioPlayer(std::string root, int rate, int channels)
    : root_(std::move(root)), rate_(rate), channels_(channels), onChannel_(kFirstChannels, kNoEffect) {}

SdlAudioPlayer::~SdlAudioPlayer() {
    Mix_HaltChannel(-1);
    // Sounds must go while the mixer is still open, as ~Sound calls into it; left to the member
    // destructors, they would go after Mix_CloseAudio.
    effects_.clear();
    music_.reset();
    preloaded_.reset();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// An absolute path is used as it stands. A name the search path cannot find is passed on
// unchanged, and decodeSound then supplies the reason for the log.
std::unique_ptr<SdlAudioPlayer::Sound> SdlAudioPlayer::decode(const std::string& file) {
    std::string path = file;
    if (!file.empty() && file[0] != '/') {
        if (!root_.empty()) {
            path = root_ + "/" + file;
        } else if (std::string found = FileUtils::instance().fullPathForFilename(file); !found.empty()) {
            // Sounds live beside the pictures, on the same asset search path.
            path = found;
        }
    }
    auto sound = std::make_unique<Sound>();
    std::string why;
    if (!decodeSound(path, rate_, channels_, sound->pcm, why)) {
        if (reported_.insert(file).second)
            logError("Sound file \"%s\" %s; it plays as silence", file.c_str(), why.c_str());
        return nullptr;
    }
    sound->chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(sound->pcm.samples.data()),
                                     static_cast<Uint32>(sound->pcm.samples.size() * sizeof(int16_t)));
    if (!sound->chunk) {
        if (reported_.insert(file).second)
            logError("Sound file \"%s\" cannot be handed to the mixer (%s); it plays as silence", file.c_str(),
                     Mix_GetError());
        return nullptr;
    }
    return sound;
}

// A failed decode is cached as null too, so a bad file is not decoded again on each play until
// unloadEffect drops it. The pointer stays owned by effects_.
SdlAudioPlayer::Sound* SdlAudioPlayer::effectSound(const std::string& file) {
    auto it = effects_.find(file);
    if (it == effects_.end()) it = effects_.emplace(file, decode(file)).first;
    return it->second.get();
}

int SdlAudioPlayer::channelOf(EffectId id) const {
    auto it = channels_of_.find(id);
    if (it == channels_of_.end()) return -1;
    int ch = it->second;
    // An id is stale once its channel has gone to another effect or has finished. Mix_Playing also
    // counts a paused channel, so a paused effect keeps its id.
    if (ch >= static_cast<int>(onChannel_.size()) || onChannel_[ch] != id || !Mix_Playing(ch)) return -1;
    return ch;
}

int SdlAudioPlayer::playOnFreeChannel(Mix_Chunk* chunk, bool loop) {
    int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (ch < 0 && static_cast<int>(onChannel_.size()) < kMaxChannels) {
        // Many short effects at once: grow rather than cut one off.
        int more = std::min(static_cast<int>(onChannel_.size()) * 2, kMaxChannels);
        // Doubles 32 to 64, 128 and at last 256. onChannel_ grows with the mixer so that each
        // channel number stays a valid index; at 256 a full mixer yields -1.
        Mix_AllocateChannels(more);
        onChannel_.resize(static_cast<size_t>(more), kNoEffect);
        ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    }
    return ch;
}

EffectId SdlAudioPlayer::playEffect(const std::string& file, bool loop) {
    noteAssetRequest(AssetRequestKind::Sound, file);
    EffectId id = nextId_++;
    if (nextId_ == kNoEffect) nextId_ = 1;
    Sound* s = effectSound(file);
    if (!s) {
        // A silent loop has no channel to show that it is live, so the set remembers it; a silent
        // one-shot counts as over at once.
        if (loop) silentLoops_.insert(id);
        return id;
    }
    int ch = playOnFreeChannel(s->chunk, loop);
    if (ch < 0) {
        logError("Sound: every mixer channel is busy; \"%s\" is skipped", file.c_str());
        return id;
    }
    Mix_Volume(ch, mixVolume(effectsVolume_));
    // The mixer reuses a channel once its effect ends. If effect 5 ended on channel 3 and effect 9
    // now gets it, the entry for 5 goes and onChannel_[3] becomes 9.
    if (EffectId old = onChannel_[ch]; old != kNoEffect) channels_of_.erase(old);
    onChannel_[ch] = id;
    channels_of_[id] = ch;
    return id;
}

void SdlAudioPlayer::stopEffect(EffectId id) {
    silentLoops_.erase(id);
    silentPaused_.erase(id);
    // Halts only a channel that still belongs to this id, so a late stop cannot cut off a newer
    // effect there.
    if (int ch = channelOf(id); ch >= 0) Mix_HaltChannel(ch);
    channels_of_.erase(id);
}

void SdlAudioPlayer::stopAllEffects() {
    // Goes channel by channel because Mix_HaltChannel(-1) would stop the music too.
    for (int ch = kMusicChannel + 1; ch < static_cast<int>(onChannel_.size()); ++ch) {
        Mix_HaltChannel(ch);
        onChannel_[ch] = kNoEffect;
    }
    channels_of_.clear();
    silentLoops_.clear();
    silentPaused_.clear();
}

void SdlAudioPlayer::pauseEffect(EffectId id) {
    if (int ch = channelOf(id); ch >= 0) Mix_Pause(ch);
    if (silentLoops_.count(id)) silentPaused_.insert(id);
}

void SdlAudioPlayer::resumeEffect(EffectId id) {
    if (int ch = channelOf(id); ch >= 0) Mix_Resume(ch);
    silentPaused_.erase(id);
}

void SdlAudioPlayer::pauseAllEffects() {
    for (int ch = kMusicChannel + 1; ch < static_cast<int>(onChannel_.size()); ++ch) Mix_Pause(ch);
    silentPaused_ = silentLoops_;
}

void SdlAudioPlayer::resumeAllEffects() {
    for (int ch = kMusicChannel + 1; ch < static_cast<int>(onChannel_.size()); ++ch) Mix_Resume(ch);
    silentPaused_.clear();
}

void SdlAudioPlayer::preloadEffect(const std::string& file) {
    noteAssetRequest(AssetRequestKind::Sound, file);
    effectSound(file);
}

void SdlAudioPlayer::unloadEffect(const std::string& file) {
    auto it = effects_.find(file);
    if (it == effects_.end()) return;
    effects_.erase(it);  // the mixer halts the channels that played it
    // Sweeps out ids whose channels are now idle, both those just halted and those that ended
    // earlier by themselves.
    for (auto i = channels_of_.begin(); i != channels_of_.end();) {
        if (!Mix_Playing(i->second)) {
            onChannel_[i->second] = kNoEffect;
            i = channels_of_.erase(i);
        } else {
            ++i;
        }
    }
    // A file that failed may be fixed on disk by now: report it again if it still fails.
    reported_.erase(file);
}

void SdlAudioPlayer::setEffectsVolume(float volume) {
    effectsVolume_ = clampVolume(volume);
    for (int ch = kMusicChannel + 1; ch < static_cast<int>(onChannel_.size()); ++ch)
        Mix_Volume(ch, mixVolume(effectsVolume_));
}

std::vector<EffectId> SdlAudioPlayer::liveEffects() const {
    std::vector<EffectId> ids(silentLoops_.begin(), silentLoops_.end());
    for (auto& [id, ch] : channels_of_)
        if (channelOf(id) >= 0) ids.push_back(id);
    // Silent loops come first, then ids with channels, so 4 followed by 2 and 7 must still be put
    // in order.
    std::sort(ids.begin(), ids.end());
    return ids;
}

void SdlAudioPlayer::startMusic() {
    if (music_) {
        Mix_Volume(kMusicChannel, mixVolume(musicVolume_));
        Mix_PlayChannel(kMusicChannel, music_->chunk, musicLoop_ ? -1 : 0);
    }
    musicState_ = MusicState::Playing;
}

void SdlAudioPlayer::preloadMusic(const std::string& file) {
    noteAssetRequest(AssetRequestKind::Sound, file);
    if (file == musicLoaded_ || file == preloadedFile_) return;
    // Kept beside the current track, which goes on playing until the next playMusic.
    preloaded_ = decode(file);
    // Recorded even when decoding failed, so playMusic takes the null track instead of decoding
    // again.
    preloadedFile_ = file;
}

void SdlAudioPlayer::playMusic(const std::string& file, bool loop) {
    noteAssetRequest(AssetRequestKind::Sound, file);
    Mix_HaltChannel(kMusicChannel);
    // Playing the loaded file again restarts it from the PCM already in memory. A failed file is
    // likewise not retried until stopMusic(true) or another track replaces musicLoaded_.
    if (file != musicLoaded_) {
        if (file == preloadedFile_) {
            music_ = std::move(preloaded_);
            preloadedFile_.clear();
        } else {
            music_.reset();  // the old track's PCM goes before the new one is decoded
            music_ = decode(file);
        }
        musicLoaded_ = file;
    }
    musicFile_ = file;
    musicLoop_ = loop;
    startMusic();
}

// Without release the track and its name stay, so rewindMusic can start it again; with release the
// preloaded track goes too.
void SdlAudioPlayer::stopMusic(bool release) {
    Mix_HaltChannel(kMusicChannel);
    if (musicState_ != MusicState::None) musicState_ = MusicState::Stopped;
    if (release) {
        music_.reset();
        preloaded_.reset();
        preloadedFile_.clear();
        musicLoaded_.clear();
        musicFile_.clear();
        musicLoop_ = false;
        musicState_ = MusicState::None;
    }
}

void SdlAudioPlayer::pauseMusic() {
    if (musicState_ != MusicState::Playing) return;
    Mix_Pause(kMusicChannel);
    musicState_ = MusicState::Paused;
}

void SdlAudioPlayer::resumeMusic() {
    if (musicState_ != MusicState::Paused) return;
    Mix_Resume(kMusicChannel);
    musicState_ = MusicState::Playing;
}

void SdlAudioPlayer::rewindMusic() {
    if (musicFile_.empty() || musicState_ == MusicState::None) return;
    Mix_HaltChannel(kMusicChannel);
    startMusic();
}

bool SdlAudioPlayer::isMusicPlaying() const {
    // musicState_ stays Playing when an unlooped track runs out, so the mixer must also be asked
    // below.
    if (musicState_ != MusicState::Playing) return false;
    // A track that plays as silence "plays" until stopped, like the recording player.
    return !music_ || (Mix_Playing(kMusicChannel) && !Mix_Paused(kMusicChannel));
}

bool SdlAudioPlayer::willPlayMusic() const {
    return !preloadedFile_.empty() || musicState_ == MusicState::Paused || isMusicPlaying();
}

void SdlAudioPlayer::setMusicVolume(float volume) {
    musicVolume_ = clampVolume(volume);
    Mix_Volume(kMusicChannel, mixVolume(musicVolume_));
}

}  // namespace tw
