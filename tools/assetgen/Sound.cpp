/*
 * Produces one audio file per call: makeSound picks a source by asset kind, gathers mono float
 * samples at kRate, and hands them to encode, which pipes them to ffmpeg. Voices come from
 * espeak-ng as WAV bytes, with spokenWords choosing the sentence and wavToSamples converting the
 * result; music and effects are computed here from sines, envelopes and seeded noise. Both
 * external tools run through runProcess, and soundToolsAvailable can probe for them beforehand.
 * Noise seeds are fixed and recipes are evaluated in sample order, so the computed samples repeat
 * from run to run.
 */
#include "Sound.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "Paint.h"

// POSIX leaves this declaration to the program; it passes the current environment on to the
// spawned tools.
extern char** environ;

namespace assetgen {

namespace {

// Samples per second for everything in this file: synthesis, the resampled speech and the rate
// announced to ffmpeg.
constexpr int kRate = 44100;
using Samples = std::vector<float>;

// Runs argv with optional stdin bytes and captured stdout; returns the exit status.
int runProcess(const std::vector<std::string>& args, const std::vector<uint8_t>* input,
               std::vector<uint8_t>* output, std::string& error) {
    // A null input or output connects that stream to /dev/null. The result is -1 if a pipe or the
    // process cannot be created, with error set, and also if the child is ended by a signal, with
    // error untouched.
    int inPipe[2] = {-1, -1}, outPipe[2] = {-1, -1};
    // Close-on-exec keeps the child from inheriting spare pipe ends. If it held the write end of
    // its own stdin, it would never see end of input. The copies made by adddup2 onto 0 and 1 stay
    // open.
    if (input && pipe2(inPipe, O_CLOEXEC) != 0) return error = "pipe failed", -1;
    if (output && pipe2(outPipe, O_CLOEXEC) != 0) return error = "pipe failed", -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (input) posix_spawn_file_actions_adddup2(&fa, inPipe[0], 0);
    else posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    if (output) posix_spawn_file_actions_adddup2(&fa, outPipe[1], 1);
    else posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    // The pointers borrow from args, which outlives the spawn call; exec needs the closing null.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Looks the program up in PATH. The error number is returned directly rather than through
    // errno, so rc is what strerror gets.
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent drops the child's ends at once; while it still held the write end of the output
    // pipe, the read loop below would never reach end of file.
    if (input) close(inPipe[0]);
    if (output) close(outPipe[1]);
    if (rc != 0) {
        if (input) close(inPipe[1]);
        if (output) close(outPipe[0]);
        error = "cannot run " + args[0] + ": " + std::strerror(rc);
        return -1;
    }
    // A write may take just part of the data, so off tracks the progress, and closing the pipe
    // tells the tool that the input is complete. Input is written before any output is read, which
    // suits the calls here, as none passes both.
    if (input) {
        size_t off = 0;
        while (off < input->size()) {
            ssize_t n = write(inPipe[1], input->data() + off, input->size() - off);
            if (n <= 0) break;
            off += size_t(n);
        }
        close(inPipe[1]);
    }
    if (output) {
        uint8_t buf[65536];
        ssize_t n;
        while ((n = read(outPipe[0], buf, sizeof buf)) > 0) output->insert(output->end(), buf, buf + n);
        close(outPipe[0]);
    }
    int status = 0;
    // Waiting comes after the output is drained, since a child blocked on a full pipe would never
    // exit.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Walks the chunks that follow the 12-byte RIFF header and returns at the first "data" chunk, so a
// "fmt " chunk must come before it to replace the default rate and channel count.
bool wavToSamples(const std::vector<uint8_t>& wav, Samples& out, std::string& error) {
    // espeak-ng writes a plain 16-bit mono PCM WAV; find "fmt " and "data".
    if (wav.size() < 44 || std::memcmp(wav.data(), "RIFF", 4) != 0) return error = "speech output is not WAV", false;
    size_t pos = 12;
    int rate = 22050, channels = 1;
    while (pos + 8 <= wav.size()) {
        uint32_t len;
        std::memcpy(&len, &wav[pos + 4], 4);
        if (std::memcmp(&wav[pos], "fmt ", 4) == 0 && pos + 16 <= wav.size()) {
            uint16_t ch;
            uint32_t sr;
            std::memcpy(&ch, &wav[pos + 10], 2);
            std::memcpy(&sr, &wav[pos + 12], 4);
            channels = ch;
            rate = int(sr);
        } else if (std::memcmp(&wav[pos], "data", 4) == 0) {
            size_t start = pos + 8;
            // A length of zero or all ones is taken as unknown, as a WAV written to a pipe cannot
            // have its header filled in later; all remaining bytes are then used. Other lengths
            // are capped at the buffer end.
            size_t end = std::min(wav.size(), start + (len == 0xffffffffu || len == 0 ? wav.size() : len));
            Samples src;
            // Steps one frame at a time and keeps the first channel. Dividing by 32768 maps 16-bit
            // values to [-1, 1).
            for (size_t i = start; i + 2 * channels <= end; i += 2 * channels) {
                int16_t v;
                std::memcpy(&v, &wav[i], 2);
                src.push_back(v / 32768.0f);
            }
            // Linear resampling keeps the result identical on every machine.
            size_t n = size_t(double(src.size()) * kRate / rate);
            out.resize(n);
            for (size_t i = 0; i < n; ++i) {
                // t is the position in the source: going from 22050 to 44100, output sample 3
                // falls at 1.5, halfway between source samples 1 and 2. At the end the index is
                // held at the last sample. An empty source gives n = 0, so the loop never runs.
                double t = double(i) * rate / kRate;
                size_t k = size_t(t);
                double f = t - k;
                float a = src[std::min(k, src.size() - 1)], b = src[std::min(k + 1, src.size() - 1)];
                out[i] = float(a + (b - a) * f);
            }
            return true;
        }
        // Chunks are padded to an even length: one of 5 bytes takes 8 + 5 + 1 = 14.
        pos += 8 + len + (len & 1);
    }
    return error = "speech output has no audio", false;
}

// Scales the loudest sample to peak, raising quiet sounds as well as lowering loud ones: a maximum
// of 0.5 is multiplied by 1.7. Near-silence is left alone to avoid dividing by almost zero.
void normalise(Samples& s, float peak = 0.85f) {
    float m = 0;
    for (float v : s) m = std::max(m, std::abs(v));
    if (m > 1e-6f)
        for (float& v : s) v *= peak / m;
}

// Makes a sound loop without a click: the tail is cross-faded into the head.
Samples makeLoop(Samples s, size_t fade) {
    // Head and tail must not overlap, so a sound this short is returned as it is.
    if (s.size() <= 2 * fade) return s;
    size_t n = s.size() - fade;
    for (size_t i = 0; i < fade; ++i) {
        float t = float(i) / fade;
        // At i = 0 this is exactly s[n], the sample that followed s[n - 1], so the jump from the
        // new end to the start continues the original wave. The result is shorter by fade samples.
        s[i] = s[i] * t + s[n + i] * (1 - t);
    }
    s.resize(n);
    return s;
}

Samples silence(double seconds) { return Samples(size_t(seconds * kRate), 0.0f); }

// Rises linearly during attack, then falls to about 37 % every decay seconds. Being zero for
// negative t, it lets recipes delay a hit by writing env(t - start, ...).
double env(double t, double attack, double decay) {
    if (t < 0) return 0;
    return (t < attack ? t / attack : 1.0) * std::exp(-(t > attack ? t - attack : 0) / decay);
}

// Calls fn once per sample in rising time order, which Noise needs because it carries state.
// Recipes with a Noise capture it by reference so that its state can advance; fn is finished
// before synth returns.
template <class Fn>
Samples synth(double seconds, Fn fn) {
    Samples s(size_t(seconds * kRate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = float(fn(double(i) / kRate));
    return s;
}

// A one-pole low-pass over white noise, for hisses and rubs.
struct Noise {
    Rng rng;
    // Filter memory, carried from one sample to the next.
    double lp = 0;
    explicit Noise(uint64_t seed) : rng(seed) {}
    double white() { return rng.uniform() * 2 - 1; }
    // Moves lp a fraction k towards a fresh white value: a small k gives a duller sound, k = 1
    // plain white noise. Recipes subtract it from white() to thin out the low end.
    double low(double k) { return lp += k * (white() - lp); }
};

// Triangle wave from -1 to 1 whose phase counts cycles, not radians: 0 gives -1, 0.25 gives 0 and
// 0.5 gives 1. Hence its callers do not multiply by tau.
double tri(double phase) { return 2 * std::abs(2 * (phase - std::floor(phase + 0.5))) - 1; }

// Matches the exact file name, extension included, and returns no samples for an unknown one,
// which makeSound reports as an error. Loudness within a recipe is relative, because makeSound
// normalises the result.
Samples effect(const std::string& name) {
    const double tau = 2 * M_PI;
    if (name == "other button.mp3" || name == "setting button.mp3") {
        double f0 = name[0] == 'o' ? 1300 : 900;
        // The pitch is the derivative of the phase, f0 * (1 - 3t), so the 1300 Hz click slides
        // down to 832 Hz by 0.12 s.
        return synth(0.12, [=](double t) { return 0.8 * env(t, 0.002, 0.03) * std::sin(tau * f0 * t * (1 - 1.5 * t)); });
    }
    if (name == "Play button.mp3") {
        return synth(0.6, [=](double t) {
            // Three rising notes enter 0.12 s apart through their shifted envelopes.
            double a = env(t, 0.005, 0.12) * std::sin(tau * 523.25 * t);
            double b = env(t - 0.12, 0.005, 0.2) * std::sin(tau * 783.99 * t);
            double c = env(t - 0.24, 0.005, 0.25) * std::sin(tau * 1046.5 * t);
            return 0.5 * (a + b + c);
        });
    }
    if (name == "Goggles Change.m4a") {  // sparkle
        Rng rng(9);
        std::vector<std::pair<double, double>> pings;
        // The pings are drawn once, before synthesis, so every sample sees the same set. The last
        // starts by 0.81 s, leaving about half a second to ring out.
        for (int i = 0; i < 14; ++i) pings.push_back({i * 0.06 + rng.range(0, 0.03), rng.range(1800, 4200)});
        return synth(1.3, [=](double t) {
            double v = 0;
            for (auto [start, f] : pings) v += env(t - start, 0.002, 0.12) * std::sin(tau * f * t);
            return 0.25 * v;
        });
    }
    if (name == "Tissue.mp3") {  // rubbing
        Noise n(3);
        return synth(0.3, [&](double t) {
            // Swings the volume between 0 and 1 fourteen times a second, like strokes of a cloth.
            double am = 0.5 + 0.5 * std::sin(tau * 14 * t);
            return 0.9 * env(t, 0.02, 0.15) * am * (n.white() - n.low(0.2));
        });
    }
    if (name == "Zoom view Machine.mp3" || name == "zoomer machine movement.mp3") {  // motor hum, loops
        bool zoom = name[0] == 'Z';
        Noise n(zoom ? 4 : 5);
        double f = zoom ? 110 : 82.5;
        Samples s = synth(1.6, [&](double t) {
            double wob = 1 + 0.02 * std::sin(tau * (zoom ? 2.5 : 5) * t);
            double v = 0.5 * tri(f * wob * t) + 0.25 * std::sin(tau * 2 * f * t) + 0.15 * n.low(0.05);
            return 0.6 * v;
        });
        // A fade of 4410 samples turns the 1.6 s rendered above into a 1.5 s loop.
        return makeLoop(s, kRate / 10);
    }
    if (name == "joystick press.mp3") {  // clunk
        Noise n(6);
        return synth(0.35, [&](double t) {
            return 0.9 * env(t, 0.001, 0.06) * std::sin(tau * 70 * t * (1 - t)) + 0.5 * env(t, 0.0005, 0.01) * n.white();
        });
    }
    if (name == "remove thorns.mp3" || name == "pick bone partical.mp3") {  // pluck / pop
        double f0 = name[0] == 'r' ? 900 : 1400;
        // The same falling sweep as the buttons but steeper, f0 * (1 - 4t): 900 Hz ends at 180 Hz
        // after 0.2 s.
        return synth(0.2, [=](double t) { return 0.85 * env(t, 0.001, 0.04) * std::sin(tau * f0 * t * (1 - 2.0 * t)); });
    }
    if (name == "putting thorn in plates.mp3") {  // clink on the dish
        return synth(0.6, [=](double t) {
            // The three partials are not multiples of one pitch, which sounds metallic; the bell
            // of toy2 uses exact multiples instead.
            return 0.35 * env(t, 0.001, 0.15) *
                   (std::sin(tau * 2350 * t) + 0.7 * std::sin(tau * 3170 * t) + 0.5 * std::sin(tau * 4410 * t));
        });
    }
    if (name == "tube press.mp3") {  // squish
        Noise n(7);
        return synth(0.4, [&](double t) {
            return 0.7 * env(t, 0.01, 0.12) * (0.6 * n.low(0.08) * 3 + 0.4 * std::sin(tau * (300 - 400 * t) * t));
        });
    }
    if (name == "sucksion tool.mp3") {  // suction hiss, loops
        Noise n(8);
        Samples s = synth(1.5, [&](double t) { return 0.5 * (n.white() * 0.6 + n.low(0.3)) * (0.8 + 0.2 * std::sin(tau * 3 * t)); });
        return makeLoop(s, kRate / 10);
    }
    if (name == "laser.mp3") {  // laser hum, loops
        Samples s = synth(1.2, [=](double t) {
            double f = 660 * (1 + 0.03 * std::sin(tau * 6 * t));
            return 0.45 * (std::sin(tau * f * t) + 0.3 * std::sin(tau * 2 * f * t));
        });
        return makeLoop(s, kRate / 20);
    }
    if (name == "germ killer.mp3") {  // zapper buzz, loops
        Noise n(10);
        Samples s = synth(1.2, [&](double t) {
            // Sawtooth from -1 to 1, repeating 220 times a second.
            double saw = 2 * (220 * t - std::floor(220 * t + 0.5));
            return 0.4 * saw * (0.7 + 0.3 * std::sin(tau * 12 * t)) + 0.1 * n.white();
        });
        return makeLoop(s, kRate / 20);
    }
    if (name == "germ scream.mp3") {  // tiny squeal
        return synth(0.7, [=](double t) {
            double f = 900 + 700 * std::sin(M_PI * t / 0.7) + 60 * std::sin(tau * 18 * t);
            // The phase is the integral over time of the changing frequency, in cycles. Using
            // frequency times t instead would distort the glide, so a change to one of the pitch
            // terms needs its integral changed here too.
            double ph = 900 * t + 700 * 0.7 / M_PI * (1 - std::cos(M_PI * t / 0.7)) - 60 / (tau * 18) * std::cos(tau * 18 * t);
            (void)f;
            return 0.6 * env(t, 0.02, 0.4) * (std::sin(tau * ph) + 0.3 * std::sin(2 * tau * ph));
        });
    }
    if (name == "bone repair.mp3") {  // crunch and thud
        Noise n(11);
        return synth(0.6, [&](double t) {
            double crack = 0;
            // Three noise bursts, with the 90 Hz thud below starting just after the last one.
            for (double s0 : {0.0, 0.08, 0.19}) crack += env(t - s0, 0.0005, 0.02);
            return 0.6 * crack * n.white() + 0.6 * env(t - 0.2, 0.002, 0.1) * std::sin(tau * 90 * t);
        });
    }
    if (name == "bone clip.mp3") {  // snap
        Noise n(12);
        return synth(0.2, [&](double t) { return 0.8 * env(t, 0.0005, 0.015) * n.white() + 0.4 * env(t, 0.001, 0.05) * std::sin(tau * 1800 * t); });
    }
    if (name == "plaster Pop Up menu.m4a") {  // bloop
        // A phase of 300t + 1400t² means a pitch of 300 + 2800t, rising from 300 to 1140 Hz over
        // 0.3 s.
        return synth(0.3, [=](double t) { return 0.8 * env(t, 0.005, 0.08) * std::sin(tau * (300 * t + 1400 * t * t)); });
    }
    if (name == "toy0.mp3") {  // squeak
        return synth(0.35, [=](double t) {
            double f = 1200 + 500 * std::sin(M_PI * t / 0.35);
            return 0.6 * env(t, 0.01, 0.15) * tri(f * t);
        });
    }
    if (name == "toy1.mp3") {  // rattle
        Noise n(13);
        return synth(0.6, [&](double t) {
            double v = 0;
            // Eight hits 70 ms apart; the last begins at 0.49 s, within the 0.6 s rendered.
            for (int k = 0; k < 8; ++k) v += env(t - k * 0.07, 0.0005, 0.012);
            return 0.7 * v * (n.white() - n.low(0.3));
        });
    }
    if (name == "toy2.mp3") {  // bell
        return synth(1.0, [=](double t) {
            return 0.4 * env(t, 0.002, 0.35) * (std::sin(tau * 1320 * t) + 0.5 * std::sin(tau * 2640 * t) + 0.3 * std::sin(tau * 3960 * t));
        });
    }
    if (name == "toy3.mp3") {  // boing
        return synth(0.6, [=](double t) {
            double ph = 180 * t + 80 * std::sin(tau * 9 * t) / (tau * 9) * 40;
            return 0.7 * env(t, 0.005, 0.25) * std::sin(tau * ph * 1.0);
        });
    }
    return {};
}

// About 30 s of gentle music (96 bpm, 12 bars) rendered circularly so the end flows
// into the start with no seam.
Samples music() {
    // A beat lasts 0.625 s, so 48 beats make 30 s, or 1,323,000 samples.
    const double beat = 60.0 / 96.0;
    const size_t n = size_t(std::lround(48 * beat * kRate));
    std::vector<double> mixbuf(n, 0.0);
    auto note = [&](double start, double freq, double length, double gain, double decay, bool soft) {
        size_t s0 = size_t(start * kRate);
        size_t len = size_t(length * kRate);
        for (size_t i = 0; i < len; ++i) {
            double t = double(i) / kRate;
            // The last 50 ms of each note ramp down to zero, so cutting it off makes no click.
            double a = env(t, soft ? 0.08 : 0.004, decay) * std::min(1.0, (length - t) / 0.05);
            // Soft notes add a quiet octave; the others add a third harmonic that dies away
            // quickly, giving a plucked start.
            double v = soft ? std::sin(2 * M_PI * freq * t) + 0.2 * std::sin(4 * M_PI * freq * t)
                            : std::sin(2 * M_PI * freq * t) + 0.35 * std::sin(6 * M_PI * freq * t) * std::exp(-t * 8);
            // Notes running past the end wrap to the beginning: the final arpeggio note starts at
            // beat 47.5 and lasts 1.5 beats, so its last beat sounds over the opening.
            mixbuf[(s0 + i) % n] += gain * a * v;
        }
    };
    // Note 69 is 440 Hz and each 12 steps double the frequency, so 60 is about 261.6 Hz.
    auto hz = [](int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); };
    // C, Am, F, G, C, Em, F, G, Am, F, G, C
    int chords[12][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}, {60, 64, 67}, {52, 55, 59},
                         {53, 57, 60}, {55, 59, 62}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}, {60, 64, 67}};
    // One entry per beat, four to a bar, with 0 as a rest. Its length must stay in step with the
    // 12 chords and the 48 beats of the buffer.
    int melody[48] = {76, 0, 74, 72, 72, 0, 76, 79, 77, 0, 76, 74, 74, 0, 71, 74, 76, 0, 74, 72, 71, 0, 72, 74,
                      72, 0, 74, 76, 74, 0, 71, 67, 72, 0, 76, 72, 72, 0, 74, 77, 74, 0, 71, 74, 72, 0, 0, 0};
    for (int bar = 0; bar < 12; ++bar) {
        double t0 = bar * 4 * beat;
        for (int k = 0; k < 3; ++k) note(t0, hz(chords[bar][k]), 4 * beat, 0.09, 3.0, true);
        note(t0, hz(chords[bar][0] - 12), 2 * beat, 0.16, 1.2, true);
        note(t0 + 2 * beat, hz(chords[bar][0] - 12), 2 * beat, 0.13, 1.2, true);
        for (int k = 0; k < 8; ++k) {  // arpeggio in eighths
            // Cycles through the chord and lifts the second half of the bar by an octave: C major
            // plays 60, 64, 67, 60, 76, 79, 72, 76.
            int m = chords[bar][k % 3] + (k >= 4 ? 12 : 0);
            note(t0 + k * beat / 2, hz(m), beat * 1.5, 0.05, 0.35, false);
        }
    }
    for (int i = 0; i < 48; ++i)
        if (melody[i]) note(i * beat, hz(melody[i]), beat * 1.8, 0.12, 0.6, false);
    Samples out(n);
    // tanh rounds off peaks where many notes overlap instead of clipping them; normalise then sets
    // a level below that of voices and effects.
    for (size_t i = 0; i < n; ++i) out[i] = float(std::tanh(mixbuf[i] * 1.2));
    normalise(out, 0.7f);
    return out;
}

bool encode(const Samples& pcm, const std::string& name, const std::filesystem::path& outFile, std::string& error) {
    std::vector<uint8_t> bytes(pcm.size() * 2);
    for (size_t i = 0; i < pcm.size(); ++i) {
        // Clamping comes first, so rounding stays within 16 bits: 1.0 becomes 32767 and -1.0
        // becomes -32767.
        int v = int(std::lround(std::clamp(pcm[i], -1.0f, 1.0f) * 32767));
        int16_t s = int16_t(v);
        std::memcpy(&bytes[i * 2], &s, 2);
    }
    // The format follows name, not outFile: ".m4a" selects AAC, anything else MP3.
    bool m4a = name.size() > 4 && name.compare(name.size() - 4, 4, ".m4a") == 0;
    // The piped samples have no header, so the format, rate and channel options must match the
    // bytes built above. Dropping metadata and asking for bitexact output keep encoder tags out of
    // the file, and -y overwrites an existing one.
    std::vector<std::string> args = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
                                     "-f", "s16le", "-ar", std::to_string(kRate), "-ac", "1", "-i", "pipe:0",
                                     "-map_metadata", "-1", "-fflags", "+bitexact", "-flags:a", "+bitexact"};
    if (m4a) {
        for (const char* a : {"-c:a", "aac", "-b:a", "96k", "-f", "ipod"}) args.push_back(a);
    } else {
        for (const char* a : {"-c:a", "libmp3lame", "-b:a", "96k", "-f", "mp3"}) args.push_back(a);
    }
    // ffmpeg applies the options before a path to that output, so the path goes last.
    args.push_back(outFile.string());
    std::string runError;
    int rc = runProcess(args, &bytes, nullptr, runError);
    if (rc != 0) {
        // runError is filled when ffmpeg could not be started; otherwise the exit status is all
        // there is to report.
        error = runError.empty() ? "ffmpeg failed to encode " + name + " (exit " + std::to_string(rc) + ")" : runError;
        return false;
    }
    return true;
}

}  // namespace

// Drops the last extension, then looks the rest up exactly, case included. A name not in the table
// is spoken as it stands with an exclamation mark, so "yummy.mp3" becomes "yummy!".
std::string spokenWords(const std::string& fileName) {
    std::string s = fileName.substr(0, fileName.rfind('.'));
    static const std::map<std::string, std::string> said = {
        // spellings the file names use, said the way they are meant
        {"hey doctor i am feeling ill", "Hey doctor, I am feeling ill."},
        {"the oinment will help me", "The ointment will help me."},
        {"i can't bare the pain any more", "I can't bear the pain any more!"},
        {"its hurting", "It's hurting!"},
        {"aa ice", "Aah, ice!"},
        {"oa", "Oh, ah!"},
        {"oh", "Oh!"},
        {"an x ray machine", "An x-ray machine!"},
        {"there is a thorns", "There is a thorn!"},
        {"feeling bit better", "Feeling a bit better."},
        {"i loved it", "I loved it!"},
        {"aha its awesome", "Aha, it's awesome!"},
        {"you doing a great job", "You're doing a great job!"},
        {"tumblewick", "Tumblewick!"},
    };
    auto it = said.find(s);
    if (it != said.end()) return it->second;
    return s + "!";
}

// Runs each tool with its version option and looks at the exit status alone; the captured text is
// discarded, and the low-level message in e gives way to an install hint.
bool soundToolsAvailable(std::string& error) {
    std::vector<uint8_t> out;
    std::string e;
    if (runProcess({"espeak-ng", "--version"}, nullptr, &out, e) != 0) {
        error = "espeak-ng is not installed (run scripts/install-deps.sh)";
        return false;
    }
    if (runProcess({"ffmpeg", "-hide_banner", "-version"}, nullptr, &out, e) != 0) {
        error = "ffmpeg is not installed (run scripts/install-deps.sh)";
        return false;
    }
    return true;
}

// On failure it returns false with the reason in error. No file is written before encode, so a
// failed voice or an unknown effect leaves outFile untouched.
bool makeSound(const std::string& name, game::AssetKind kind, const std::filesystem::path& outFile, std::string& error) {
    Samples pcm;
    if (kind == game::AssetKind::Voice) {
        std::vector<uint8_t> wav;
        // A high-pitched, slightly quick female variant reads as a child.
        std::vector<std::string> args = {"espeak-ng", "-v", "en-us+f4", "-p", "88", "-s", "150", "-a", "160",
                                         "--stdout", spokenWords(name)};
        if (runProcess(args, nullptr, &wav, error) != 0) {
            // A tool that starts but exits with a failure leaves error as it was, so this adds a
            // message when there is none.
            if (error.empty()) error = "espeak-ng failed for " + name;
            return false;
        }
        Samples speech;
        if (!wavToSamples(wav, speech, error)) return false;
        normalise(speech);
        // Speech gets 50 ms of silence before it and 150 ms after it.
        pcm = silence(0.05);
        pcm.insert(pcm.end(), speech.begin(), speech.end());
        Samples tail = silence(0.15);
        pcm.insert(pcm.end(), tail.begin(), tail.end());
    } else if (kind == game::AssetKind::Music) {
        pcm = music();
    } else {
        pcm = effect(name);
        if (pcm.empty()) {
            error = "no sound recipe for " + name;
            return false;
        }
        normalise(pcm, 0.8f);
    }
    return encode(pcm, name, outFile, error);
}

}  // namespace assetgen
