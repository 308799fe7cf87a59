/*
 * Checks the audio player that makes no sound and writes its calls to the shared event log
 * instead. The event tests make a call, drain the log through soundLines() and compare the text,
 * while the state tests ask the player itself what is live, paused or playing. The log outlives a
 * single test, so the fixture switches it on and empties it before each one. The last test leaves
 * the fixture aside and checks how the shared player is swapped.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engine/audio/AudioPlayer.h"
#include "engine/audio/recording/RecordingAudioPlayer.h"
#include "engine/base/Clock.h"
#include "engine/base/EventLog.h"
#include "engine/base/Log.h"
#include "support/FreshWorld.h"

namespace tw::test {
namespace {

class RecordingAudioPlayerTest : public FreshWorld {
protected:
    void SetUp() override {
        FreshWorld::SetUp();
        EventLog::instance().setEnabled(true);
        // The clear comes last, so that events left by an earlier test or made while the world is
        // set up are not counted as the test's own.
        EventLog::instance().clear();
    }
    void TearDown() override {
        FreshWorld::TearDown();
    }
    // "op key=value ..." for each sound event, so a whole sequence reads as one table.
    static std::vector<std::string> soundLines() {
        std::vector<std::string> out;
        // take() also empties the log, which is what lets the table test expect exactly one line
        // after each step.
        for (auto& e : EventLog::instance().take()) {
            if (e.kind != "sound") continue;
            std::string line = e.text("op");
            for (auto& [k, v] : e.fields) {
                if (k == "op") continue;
                line += " " + k + "=";
                std::visit(
                    [&](const auto& x) {
                        using T = std::decay_t<decltype(x)>;
                        // Null and bool need branches of their own: the stream below would print a
                        // bool as 1 or 0, and the table says true or false.
                        if constexpr (std::is_same_v<T, std::nullptr_t>) line += "null";
                        else if constexpr (std::is_same_v<T, bool>) line += x ? "true" : "false";
                        else if constexpr (std::is_same_v<T, std::string>) line += x;
                        else {
                            // A stream prints at most six significant digits and drops trailing
                            // zeros, so 0.3f reads as 0.3, where std::to_string would give
                            // 0.300000.
                            std::ostringstream s;
                            s << x;
                            line += s.str();
                        }
                    },
                    v);
            }
            out.push_back(line);
        }
        return out;
    }
    RecordingAudioPlayer player;
};

TEST_F(RecordingAudioPlayerTest, EveryCallIsOneSoundEventWithItsFields) {
    struct Step {
        std::function<void(RecordingAudioPlayer&)> call;
        const char* event;
    };
    // The rows share one player and run in order, so the ids depend on what came before: tap.mp3
    // takes 1, hum.wav takes 2, and the pause, resume and stop rows then name 2. A playEffect row
    // put in above them would shift those numbers. The volume of 7 is recorded as 1, after
    // clamping and not as it was passed in.
    const Step steps[] = {
        {[](auto& p) { p.playEffect("tap.mp3"); }, "play_effect file=tap.mp3 loop=false id=1"},
        {[](auto& p) { p.playEffect("hum.wav", true); }, "play_effect file=hum.wav loop=true id=2"},
        {[](auto& p) { p.pauseEffect(2); }, "pause_effect id=2"},
        {[](auto& p) { p.resumeEffect(2); }, "resume_effect id=2"},
        {[](auto& p) { p.stopEffect(2); }, "stop_effect id=2"},
        {[](auto& p) { p.pauseAllEffects(); }, "pause_all_effects"},
        {[](auto& p) { p.resumeAllEffects(); }, "resume_all_effects"},
        {[](auto& p) { p.stopAllEffects(); }, "stop_all_effects"},
        {[](auto& p) { p.setEffectsVolume(0.3f); }, "effects_volume volume=0.3"},
        {[](auto& p) { p.setEffectsVolume(7); }, "effects_volume volume=1"},
        {[](auto& p) { p.preloadEffect("tap.mp3"); }, "preload_effect file=tap.mp3"},
        {[](auto& p) { p.unloadEffect("tap.mp3"); }, "unload_effect file=tap.mp3"},
        {[](auto& p) { p.preloadMusic("BGM.mp3"); }, "preload_music file=BGM.mp3"},
        {[](auto& p) { p.playMusic("BGM.mp3", true); }, "play_music file=BGM.mp3 loop=true"},
        {[](auto& p) { p.setMusicVolume(0.2f); }, "music_volume volume=0.2"},
        {[](auto& p) { p.pauseMusic(); }, "pause_music"},
        {[](auto& p) { p.resumeMusic(); }, "resume_music"},
        {[](auto& p) { p.rewindMusic(); }, "rewind_music"},
        {[](auto& p) { p.stopMusic(); }, "stop_music release=false"},
        {[](auto& p) { p.stopMusic(true); }, "stop_music release=true"},
    };
    for (auto& s : steps) {
        s.call(player);
        auto lines = soundLines();
        // This has to stop the test when it fails, because the next line reads lines[0].
        ASSERT_EQ(lines.size(), 1u) << s.event;
        EXPECT_EQ(lines[0], s.event);
    }
}

TEST_F(RecordingAudioPlayerTest, StateFollowsTheCalls) {
    EffectId once = player.playEffect("tap.mp3");
    EffectId loop = player.playEffect("hum.wav", true);
    EffectId loop2 = player.playEffect("buzz.wav", true);
    EXPECT_NE(once, kNoEffect);
    EXPECT_NE(once, loop);
    // Nothing renders a one-shot effect, so only the loops stay live.
    EXPECT_EQ(player.liveEffects(), (std::vector<EffectId>{loop, loop2}));

    player.pauseEffect(loop);
    EXPECT_TRUE(player.isEffectPaused(loop));
    EXPECT_FALSE(player.isEffectPaused(loop2));
    player.stopEffect(loop);
    EXPECT_EQ(player.liveEffects(), (std::vector<EffectId>{loop2}));
    // Unloading a file ends the effects that play it: loop2 was started from buzz.wav and is gone
    // without a stopEffect call.
    player.unloadEffect("buzz.wav");
    EXPECT_TRUE(player.liveEffects().empty());

    // The two music questions differ. willPlayMusic is true from the preload on and stays true
    // through a pause, until the stop; isMusicPlaying is true only while the track is running.
    EXPECT_FALSE(player.willPlayMusic());
    player.preloadMusic("BGM.mp3");
    EXPECT_TRUE(player.willPlayMusic());
    EXPECT_FALSE(player.isMusicPlaying());
    player.playMusic("BGM.mp3", true);
    player.setMusicVolume(0.2f);
    EXPECT_TRUE(player.isMusicPlaying());
    EXPECT_EQ(player.musicFile(), "BGM.mp3");
    EXPECT_TRUE(player.musicLoops());
    EXPECT_FLOAT_EQ(player.musicVolume(), 0.2f);

    player.pauseMusic();
    EXPECT_FALSE(player.isMusicPlaying());
    EXPECT_TRUE(player.willPlayMusic());
    player.resumeMusic();
    EXPECT_TRUE(player.isMusicPlaying());
    player.stopMusic();
    EXPECT_FALSE(player.isMusicPlaying());
    EXPECT_FALSE(player.willPlayMusic());
    // A plain stop keeps the file name, and that is what rewindMusic starts again from. Stopping
    // with true forgets the name, so the later rewind has no effect.
    EXPECT_EQ(player.musicFile(), "BGM.mp3");
    player.rewindMusic();  // a stopped track starts again
    EXPECT_TRUE(player.isMusicPlaying());
    player.stopMusic(true);
    EXPECT_EQ(player.musicFile(), "");
    player.rewindMusic();  // nothing left to rewind
    EXPECT_FALSE(player.isMusicPlaying());
}

TEST_F(RecordingAudioPlayerTest, StoppingOrPausingAllEffectsLeavesTheMusicAlone) {
    player.playMusic("BGM.mp3", true);
    player.playEffect("hum.wav", true);
    player.pauseAllEffects();
    EXPECT_TRUE(player.isMusicPlaying());
    player.stopAllEffects();
    EXPECT_TRUE(player.isMusicPlaying());
    EXPECT_TRUE(player.liveEffects().empty());
}

TEST_F(RecordingAudioPlayerTest, AMissingFileIsLoggedOnceByNameAndStillGetsAnId) {
    std::string dir = ::testing::TempDir() + "/recording_audio_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    // One byte is enough here. The file is no real sound, yet its name must stay out of the log,
    // so being present is all that counts for this player.
    std::ofstream(dir + "/here.mp3") << "x";
    player.setAssetRoot(dir);
    LogCapture log;
    EffectId a = player.playEffect("gone.mp3");
    EffectId b = player.playEffect("gone.mp3", true);
    player.playEffect("here.mp3");
    player.playMusic("gone.mp3");
    EXPECT_NE(a, kNoEffect);
    EXPECT_NE(a, b);
    // Three calls ask for gone.mp3, two as an effect and one as music, and together they may log
    // its name only once.
    EXPECT_EQ(log.count("gone.mp3"), 1u);
    EXPECT_EQ(log.count("here.mp3"), 0u);
    EXPECT_EQ(soundLines().size(), 4u);  // silence is still recorded as played
}

TEST(SharedAudioPlayer, StandsInWithARecordingPlayerAndTakesTheHostsOne) {
    // Without a player set, instance() has to supply one itself, and that one is a recording
    // player.
    AudioPlayer::setInstance(nullptr);
    EXPECT_NE(dynamic_cast<RecordingAudioPlayer*>(&AudioPlayer::instance()), nullptr);
    auto mine = std::make_unique<RecordingAudioPlayer>();
    // The address is taken before the move, since mine is empty afterwards.
    AudioPlayer* raw = mine.get();
    AudioPlayer::setInstance(std::move(mine));
    EXPECT_EQ(&AudioPlayer::instance(), raw);
    // Puts the default back, so that later tests in this process do not meet the player made here.
    AudioPlayer::setInstance(nullptr);
}

}  // namespace
}  // namespace tw::test
