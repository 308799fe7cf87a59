/*
 * Stands in for a sounding player by updating a small model of effects and music and then
 * recording the call as an event. Methods that take a file name pass it through check() first,
 * except unloadEffect, so a log line about a bad file comes before the event. Events are recorded
 * even when the call changes nothing, such as stopping an unknown id. The queries read the model
 * and record nothing.
 */
#include "engine/audio/recording/RecordingAudioPlayer.h"

#include <cstdio>
#include <cstdlib>

#include "engine/audio/sdl/AudioDecoder.h"
#include "engine/base/AssetRequests.h"
#include "engine/base/EventLog.h"
#include "engine/base/Log.h"

namespace tw {
namespace {

using Fields = std::vector<std::pair<std::string, EventValue>>;

// Puts "op" in front of the given fields, so each sound event begins with the name of its
// operation.
void sound(const char* op, Fields fields = {}) {
    fields.insert(fields.begin(), {"op", std::string(op)});
    EventLog::instance().record("sound", std::move(fields));
}

// 0.2f read back as a double is 0.20000000298...; dumps show the value the game wrote.
double shortest(float v) {
    // Seven significant digits turn 0.2f into the text 0.2, which is then parsed as the double
    // nearest to 0.2.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
    return std::strtod(buf, nullptr);
}

// Widened to 64 bits so that ids above the signed 32-bit range stay positive in the log.
EventValue idValue(EffectId id) { return static_cast<int64_t>(id); }

}  // namespace

void RecordingAudioPlayer::check(const std::string& file) {
    // Noted before the early return below, so repeated requests and runs without a folder are
    // noted too.
    noteAssetRequest(AssetRequestKind::Sound, file);
    // The order of the two tests matters: without a folder the name is not put in checked_, so a
    // file first asked for before setAssetRoot is still checked when it is asked for again
    // afterwards.
    if (root_.empty() || !checked_.insert(file).second) return;
    // A name starting with a slash is taken as a full path; others are looked up under the folder.
    std::string path = !file.empty() && file[0] == '/' ? file : root_ + "/" + file;
    // A file that is missing, or there but no sound (empty, cut short, another format
    // under the name), is refused here as the sounding player's decoder refuses it, in
    // its words.
    std::string why;
    if (!probeSound(path, why)) logError("Sound file \"%s\" %s; it plays as silence", file.c_str(), why.c_str());
}

EffectId RecordingAudioPlayer::playEffect(const std::string& file, bool loop) {
    check(file);
    EffectId id = nextId_++;
    // After 4294967295 the unsigned counter wraps to 0, which is kNoEffect, so it moves on to 1.
    if (nextId_ == kNoEffect) nextId_ = 1;
    // A one-shot effect gets an id but no entry here, so pausing or stopping it later finds
    // nothing and is merely recorded.
    if (loop) effects_[id] = {file, false};
    sound("play_effect", {{"file", file}, {"loop", loop}, {"id", idValue(id)}});
    return id;
}

void RecordingAudioPlayer::stopEffect(EffectId id) {
    effects_.erase(id);
    sound("stop_effect", {{"id", idValue(id)}});
}

void RecordingAudioPlayer::stopAllEffects() {
    effects_.clear();
    sound("stop_all_effects");
}

void RecordingAudioPlayer::pauseEffect(EffectId id) {
    if (auto it = effects_.find(id); it != effects_.end()) it->second.paused = true;
    sound("pause_effect", {{"id", idValue(id)}});
}

void RecordingAudioPlayer::resumeEffect(EffectId id) {
    if (auto it = effects_.find(id); it != effects_.end()) it->second.paused = false;
    sound("resume_effect", {{"id", idValue(id)}});
}

void RecordingAudioPlayer::pauseAllEffects() {
    for (auto& [id, e] : effects_) e.paused = true;
    sound("pause_all_effects");
}

void RecordingAudioPlayer::resumeAllEffects() {
    for (auto& [id, e] : effects_) e.paused = false;
    sound("resume_all_effects");
}

void RecordingAudioPlayer::preloadEffect(const std::string& file) {
    check(file);
    sound("preload_effect", {{"file", file}});
}

void RecordingAudioPlayer::unloadEffect(const std::string& file) {
    // Removes each looping effect playing this file, paused or not; their ids then count as
    // unknown.
    std::erase_if(effects_, [&](const auto& kv) { return kv.second.file == file; });
    sound("unload_effect", {{"file", file}});
}

void RecordingAudioPlayer::setEffectsVolume(float volume) {
    effectsVolume_ = clampVolume(volume);
    sound("effects_volume", {{"volume", shortest(effectsVolume_)}});
}

std::vector<EffectId> RecordingAudioPlayer::liveEffects() const {
    std::vector<EffectId> ids;
    // The map is sorted by id and ids count upwards, which gives oldest first until the counter
    // wraps.
    for (auto& [id, e] : effects_) ids.push_back(id);
    return ids;
}

bool RecordingAudioPlayer::isEffectPaused(EffectId id) const {
    auto it = effects_.find(id);
    return it != effects_.end() && it->second.paused;
}

std::string RecordingAudioPlayer::effectFile(EffectId id) const {
    auto it = effects_.find(id);
    return it == effects_.end() ? std::string() : it->second.file;
}

void RecordingAudioPlayer::playMusic(const std::string& file, bool loop) {
    check(file);
    musicFile_ = file;
    preloaded_ = file;
    musicLoop_ = loop;
    music_ = MusicState::Playing;
    sound("play_music", {{"file", file}, {"loop", loop}});
}

void RecordingAudioPlayer::stopMusic(bool release) {
    // A player that never had music stays at None. Without `release` the file name is kept, and
    // rewindMusic needs it to start the track again.
    if (music_ != MusicState::None) music_ = MusicState::Stopped;
    if (release) {
        musicFile_.clear();
        preloaded_.clear();
        musicLoop_ = false;
        music_ = MusicState::None;
    }
    sound("stop_music", {{"release", release}});
}

void RecordingAudioPlayer::pauseMusic() {
    // Pausing acts only on playing music, so a stopped or merely preloaded track cannot become
    // resumable this way.
    if (music_ == MusicState::Playing) music_ = MusicState::Paused;
    sound("pause_music");
}

void RecordingAudioPlayer::resumeMusic() {
    if (music_ == MusicState::Paused) music_ = MusicState::Playing;
    sound("resume_music");
}

void RecordingAudioPlayer::rewindMusic() {
    // Works from Paused and Stopped alike, as long as a file name is held; after a stop with
    // `release` the name is empty and nothing starts.
    if (!musicFile_.empty()) music_ = MusicState::Playing;
    sound("rewind_music");
}

void RecordingAudioPlayer::preloadMusic(const std::string& file) {
    check(file);
    preloaded_ = file;
    // Preloading while a track is playing or paused leaves that track's state alone.
    if (music_ == MusicState::None || music_ == MusicState::Stopped) music_ = MusicState::Preloaded;
    sound("preload_music", {{"file", file}});
}

bool RecordingAudioPlayer::willPlayMusic() const {
    // Stopped is left out, so a stop turns this false until music is played, preloaded or rewound.
    return music_ == MusicState::Preloaded || music_ == MusicState::Playing || music_ == MusicState::Paused;
}

void RecordingAudioPlayer::setMusicVolume(float volume) {
    musicVolume_ = clampVolume(volume);
    sound("music_volume", {{"volume", shortest(musicVolume_)}});
}

}  // namespace tw
