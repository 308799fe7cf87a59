/*
 * Checks the sound decoder and the SDL player with a tone whose pitch, level and length are known.
 * folder() writes the tone and two unreadable files once per process, and encoded() turns the tone
 * into other formats when a test asks for them. The decoder tests measure the samples they get
 * back; the player tests only ask the player for its state, so SDL's dummy driver will do. Both
 * groups need the ffmpeg tool, as the player fixture encodes an MP3 before each test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/sdl/AudioDecoder.h"
#include "engine/audio/sdl/SdlAudioPlayer.h"
#include "engine/base/Log.h"
#include "engine/platform/LoopbackHttpServer.h"
#include "support/FreshWorld.h"

namespace tw::test {
namespace {

constexpr double kToneHz = 440;
constexpr double kToneSeconds = 0.5;

// A mono 16-bit WAV of a 440 Hz tone at half scale, written by hand.
void writeToneWav(const std::string& path, int rate) {
    // At 22050 Hz, half a second makes 11025 frames, which is 22050 bytes of samples.
    const uint32_t frames = static_cast<uint32_t>(rate * kToneSeconds);
    std::vector<int16_t> pcm(frames);
    for (uint32_t i = 0; i < frames; ++i)
        pcm[i] = static_cast<int16_t>(16384 * std::sin(2 * M_PI * kToneHz * i / rate));
    auto u32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream o(path, std::ios::binary);
    const uint32_t bytes = frames * 2;
    o.write("RIFF", 4);
    // The RIFF size counts everything after this field: 4 bytes for WAVE, 24 for the format chunk,
    // 8 for the data header, then the samples. For 22050 bytes of samples that is 22086.
    u32(o, 36 + bytes);
    o.write("WAVEfmt ", 8);
    u32(o, 16);
    u16(o, 1);  // PCM
    u16(o, 1);  // mono
    u32(o, static_cast<uint32_t>(rate));
    // Bytes per second, then bytes per frame and bits per sample. One channel of two bytes gives
    // 44100, 2 and 16 at a rate of 22050.
    u32(o, static_cast<uint32_t>(rate) * 2);
    u16(o, 2);
    u16(o, 16);
    o.write("data", 4);
    u32(o, bytes);
    o.write(reinterpret_cast<const char*>(pcm.data()), bytes);
}

std::string folder() {
    // The initialiser of a local static runs once, on the first call, so the files are written
    // before anyone gets the path and later calls only return it.
    static const std::string dir = [] {
        // One folder per process: CTest runs these tests side by side.
        std::string d = ::testing::TempDir() + "/sdl_audio_" + std::to_string(getpid());
        std::filesystem::create_directories(d);
        // Half the rate that the tests decode to, so the decoder has to convert the rate and not
        // just copy samples.
        writeToneWav(d + "/tone.wav", 22050);
        std::ofstream(d + "/broken.mp3") << "this is not a sound at all, only some words";
        // Opening the stream is enough to create a file of no bytes.
        std::ofstream(d + "/empty.ogg");
        return d;
    }();
    return dir;
}

// Encodes the hand-made tone with the ffmpeg tool (installed with the build deps).
std::string encoded(const std::string& name) {
    std::string out = folder() + "/" + name;
    // The folder is kept for the whole process, so each format is encoded once and then reused.
    if (!std::filesystem::exists(out)) {
        // ffmpeg picks the output format from the file extension; -nostdin keeps it from reading
        // the terminal the tests run in.
        std::string cmd = "ffmpeg -nostdin -v error -y -i '" + folder() + "/tone.wav' '" + out + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    return out;
}

TEST(AudioDecoder, EveryFormatDecodesToTheToneAtTheDeviceFormat) {
    const char* files[] = {"tone.wav", "tone.mp3", "tone.m4a", "tone.ogg"};
    for (const char* f : files) {
        SCOPED_TRACE(f);
        std::string path = std::string(f) == "tone.wav" ? folder() + "/tone.wav" : encoded(f);
        DecodedSound s;
        std::string why;
        ASSERT_TRUE(decodeSound(path, 44100, 2, s, why)) << why;
        EXPECT_EQ(s.rate, 44100);
        EXPECT_EQ(s.channels, 2);
        // Encoders pad a little at either end.
        double seconds = static_cast<double>(s.frames()) / 44100;
        EXPECT_GT(seconds, kToneSeconds * 0.95);
        EXPECT_LT(seconds, kToneSeconds + 0.1);
        // Mono spread to both sides, at about the level written, at the right pitch:
        // a wrong rate conversion shows as a wrong number of zero crossings.
        int peak = 0, crossings = 0;
        bool sidesAgree = true;
        // Only the middle half is measured, away from the padding and the uneven edges that lossy
        // formats leave. For exactly 22050 frames that is 5512 up to 16537.
        const size_t from = s.frames() / 4, to = s.frames() * 3 / 4;
        for (size_t i = from; i < to; ++i) {
            int l = s.samples[2 * i], r = s.samples[2 * i + 1];
            peak = std::max(peak, std::abs(l));
            sidesAgree = sidesAgree && std::abs(l - r) <= 2;
            // A crossing is a change of sign between neighbouring left samples. The first sample
            // of the window has no neighbour inside it and is skipped.
            if (i > from && (s.samples[2 * (i - 1)] < 0) != (l < 0)) ++crossings;
        }
        EXPECT_TRUE(sidesAgree);
        EXPECT_NEAR(peak, 16384, 16384 * 0.15);
        // A sine crosses zero twice per period, so 11025 frames, a quarter of a second, should
        // hold 220 crossings, give or take 11. Samples left at 22050 Hz but labelled 44100 would
        // show twice the expected number.
        const double expected = 2 * kToneHz * static_cast<double>(to - from) / 44100;
        EXPECT_NEAR(crossings, expected, expected * 0.05);
    }
}

TEST(AudioDecoder, UnreadableFilesFailWithAReason) {
    const char* files[] = {"broken.mp3", "empty.ogg", "missing.wav"};
    for (const char* f : files) {
        SCOPED_TRACE(f);
        DecodedSound s;
        std::string why;
        EXPECT_FALSE(decodeSound(folder() + "/" + f, 44100, 2, s, why));
        EXPECT_FALSE(why.empty());
        EXPECT_TRUE(s.samples.empty());
    }
}

TEST(AudioDecoder, AFileNeverMakesTheDecoderReachForTheNetwork) {
    LoopbackHttpServer server;
    const std::string playlist = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n"
                                 "#EXTINF:1.0,\n" + server.url("/tone.mp3") + "\n#EXT-X-ENDLIST\n";
    // The same text goes under both names because a playlist can be recognised by its extension or
    // by its content, and neither way may lead to a fetch.
    const std::string names[] = {"playlist.m3u8", "playlist.mp3"};
    for (auto& name : names) {
        std::ofstream(folder() + "/" + name) << playlist;
        DecodedSound s;
        std::string why;
        EXPECT_FALSE(decodeSound(folder() + "/" + name, 44100, 2, s, why)) << name;
    }
    DecodedSound s;
    std::string why;
    EXPECT_FALSE(decodeSound(server.url("/tone.mp3"), 44100, 2, s, why));
    // The failures above do not prove this alone, since a fetch could be tried and then fail. The
    // server's own list shows that no request came in.
    EXPECT_TRUE(server.requests().empty());
}

class SdlAudioPlayerTest : public FreshWorld {
protected:
    void SetUp() override {
        // The last argument of 0 keeps a driver already chosen in the environment. This must come
        // before the player is created, as SDL reads the variable when it starts audio.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        FreshWorld::SetUp();
        encoded("tone.mp3");
        player = SdlAudioPlayer::create(folder());
        ASSERT_NE(player, nullptr);
    }
    void TearDown() override {
        player.reset();
        FreshWorld::TearDown();
    }
    std::unique_ptr<SdlAudioPlayer> player;
};

TEST_F(SdlAudioPlayerTest, LoopingEffectsLiveUntilStoppedAndNeverTouchTheMusic) {
    player->playMusic("tone.mp3", true);
    EffectId a = player->playEffect("tone.wav", true);
    EffectId b = player->playEffect("tone.mp3", true);
    // The ids come in the order the effects were started, and this comparison relies on it.
    EXPECT_EQ(player->liveEffects(), (std::vector<EffectId>{a, b}));

    player->pauseEffect(a);
    EXPECT_EQ(player->liveEffects().size(), 2u);  // paused is still live
    player->stopEffect(a);
    EXPECT_EQ(player->liveEffects(), (std::vector<EffectId>{b}));

    player->pauseAllEffects();
    EXPECT_TRUE(player->isMusicPlaying());
    player->stopAllEffects();
    EXPECT_TRUE(player->liveEffects().empty());
    EXPECT_TRUE(player->isMusicPlaying());
    EXPECT_EQ(player->musicFile(), "tone.mp3");

    player->pauseMusic();
    EXPECT_FALSE(player->isMusicPlaying());
    EXPECT_TRUE(player->willPlayMusic());
    player->resumeMusic();
    EXPECT_TRUE(player->isMusicPlaying());
    player->stopMusic(true);
    EXPECT_FALSE(player->isMusicPlaying());
    EXPECT_FALSE(player->willPlayMusic());
    EXPECT_EQ(player->musicFile(), "");
}

TEST_F(SdlAudioPlayerTest, AFileThatCannotBeDecodedIsLoggedOnceAndPlaysAsSilence) {
    LogCapture log;
    EffectId a = player->playEffect("broken.mp3");
    EffectId b = player->playEffect("broken.mp3", true);
    player->preloadEffect("broken.mp3");
    player->playMusic("broken.mp3");
    EXPECT_NE(a, kNoEffect);
    EXPECT_NE(b, kNoEffect);
    EXPECT_NE(a, b);
    // Two effects, a preload and a music call all name this file, so the failure has to be
    // remembered across every one of them to give a single line.
    EXPECT_EQ(log.count("broken.mp3"), 1u);
    // The silent loop behaves as a loop: live until stopped.
    EXPECT_EQ(player->liveEffects(), (std::vector<EffectId>{b}));
    player->stopEffect(b);
    EXPECT_TRUE(player->liveEffects().empty());
    // And a real file beside it still plays.
    EffectId c = player->playEffect("tone.wav", true);
    EXPECT_EQ(player->liveEffects(), (std::vector<EffectId>{c}));
}

TEST_F(SdlAudioPlayerTest, VolumesAreClampedToTheUnitRange) {
    // NAN is the case that a clamp built on comparisons lets through, because each comparison with
    // it is false. It has to end up as 0, like a negative volume.
    const std::pair<float, float> cases[] = {{0.2f, 0.2f}, {-1, 0}, {3, 1}, {NAN, 0}};
    for (auto [in, out] : cases) {
        player->setEffectsVolume(in);
        player->setMusicVolume(in);
        EXPECT_FLOAT_EQ(player->effectsVolume(), out);
        EXPECT_FLOAT_EQ(player->musicVolume(), out);
    }
}

}  // namespace
}  // namespace tw::test
