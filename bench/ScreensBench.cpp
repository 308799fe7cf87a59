// The game's own screens at 640 x 960, one core: the title as it stands, squeezed by the
// host's banner request, while the squeeze animates, on a 20:9 phone, and the splash
// (drawn narrower than the page), each still one beside its floor; a screenshot; and a
// scripted headless playthrough, against real time.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FrameFloor.h"
#include "engine/app/Director.h"
#include "engine/app/HostOptions.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/recording/RecordingAudioPlayer.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/PixmanRenderer.h"
#include "engine/render/RowBands.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrameCache.h"
#include "host/Driver.h"
#include "screens/HelloWorld.h"
#include "screens/SplashActivity.h"
#include "shell/GameApplication.h"
#include "shell/GameGlobals.h"

namespace {

using namespace tw;

constexpr double kFrame = 1.0 / 60;

// A fresh director drawing every frame into a 640 x 960 frame, with the game's pack and
// no sound device.
void gameWorld(Size frame = {640, 960}, bool recording = false) {
    setLogEcho(false);
    Director::reset();
    TextureCache::purge();
    SpriteFrameCache::purge();
    FileUtils::instance().setAssetRoot(TW_ASSET_DIR);
    AudioPlayer::setInstance(std::make_unique<RecordingAudioPlayer>());
    resetGameGlobals();
    auto& d = Director::instance();
    d.setFrameSize(frame);
    d.setDesignResolution({320, 480}, ResolutionPolicy::ShowAll);
    if (recording)
        d.setRenderer(std::make_unique<bench::RecordingRenderer>(std::make_unique<PixmanRenderer>()));
    else
        d.setRenderer(std::make_unique<PixmanRenderer>());
    RowBands::instance().setHelpers(0);
}

void frames(int n) {
    for (int i = 0; i < n; ++i) Director::instance().mainLoop(kFrame);
}

// The host asks for the banner's room, as "host scale 90" does.
void squeeze(int request) {
    ScalePixels = static_cast<float>(request + 1);
    IsScaleWithAnimation = true;
}

void onScreen(Scene* (*make)(), Size frame = {640, 960}, bool recording = false) {
    gameWorld(frame, recording);
    Director::instance().runWithScene(make());
    // Entry animations over: the steady screen.
    frames(240);
}

void steadyFrames(benchmark::State& state) {
    bench::engineFrames(state, [] { Director::instance().mainLoop(kFrame); });
    Director::reset();
}

// The next frame of the screen on stage, made the cheapest honest way (FrameFloor.h).
void floorFrames(benchmark::State& state) {
    auto& rec = *static_cast<bench::RecordingRenderer*>(Director::instance().renderer());
    auto floor = bench::floorOfNextFrame(rec, nullptr, [] { Director::instance().mainLoop(kFrame); });
    bench::floorFrames(state, *floor);
    floor.reset();
    Director::reset();
}

void BM_Title(benchmark::State& state) {
    onScreen(&HelloWorld::scene);
    steadyFrames(state);
}
BENCHMARK(BM_Title)->Iterations(bench::kSteadyFrames)->Unit(benchmark::kMicrosecond);

void BM_TitleFloor(benchmark::State& state) {
    onScreen(&HelloWorld::scene, {640, 960}, true);
    floorFrames(state);
}
BENCHMARK(BM_TitleFloor)->Iterations(bench::kSteadyFrames)->Unit(benchmark::kMicrosecond);

void BM_TitleSqueezed(benchmark::State& state) {
    onScreen(&HelloWorld::scene);
    squeeze(90);
    frames(60);
    steadyFrames(state);
}
BENCHMARK(BM_TitleSqueezed)->Iterations(bench::kSteadyFrames)->Unit(benchmark::kMicrosecond);

void BM_TitleSqueezedFloor(benchmark::State& state) {
    onScreen(&HelloWorld::scene, {640, 960}, true);
    squeeze(90);
    frames(60);
    floorFrames(state);
}
BENCHMARK(BM_TitleSqueezedFloor)->Iterations(bench::kSteadyFrames)->Unit(benchmark::kMicrosecond);

// Every frame of the half-second squeeze, to the banner's room and back: every picture
// is resampled anew each frame, so it is held against the still title (goal: within
// twice its time), not a floor of pictures made beforehand.
void BM_TitleSqueezing(benchmark::State& state) {
    onScreen(&HelloWorld::scene);
    int frame = 0;
    bench::engineFrames(state, [&] {
        if (frame % 30 == 0) squeeze(frame % 60 == 0 ? 90 : 99);
        Director::instance().mainLoop(kFrame);
        ++frame;
    });
    Director::reset();
}
BENCHMARK(BM_TitleSqueezing)->Iterations(bench::kSteadyFrames)->Unit(benchmark::kMicrosecond);

// The title on a 20:9 phone (1080 x 2400): the window across the width, its sky and
// grass carried on into the margins above and below.
constexpr Size kTall{1080, 2400};

void BM_TitleTall(benchmark::State& state) {
    onScreen(&HelloWorld::scene, kTall);
    steadyFrames(state);
}
BENCHMARK(BM_TitleTall)->Iterations(bench::kTallFrames)->Unit(benchmark::kMicrosecond);

void BM_TitleTallFloor(benchmark::State& state) {
    onScreen(&HelloWorld::scene, kTall, true);
    floorFrames(state);
}
BENCHMARK(BM_TitleTallFloor)->Iterations(bench::kTallFrames)->Unit(benchmark::kMicrosecond);

void BM_Splash(benchmark::State& state) {
    onScreen(&SplashActivity::scene);
    steadyFrames(state);
}
BENCHMARK(BM_Splash)->Iterations(bench::kSteadyFrames)->Unit(benchmark::kMicrosecond);

void BM_SplashFloor(benchmark::State& state) {
    onScreen(&SplashActivity::scene, {640, 960}, true);
    floorFrames(state);
}
BENCHMARK(BM_SplashFloor)->Iterations(bench::kSteadyFrames)->Unit(benchmark::kMicrosecond);

// One screenshot of the title: drawing it and writing the PNG.
void BM_Shot(benchmark::State& state) {
    onScreen(&HelloWorld::scene);
    const std::string file = (std::filesystem::temp_directory_path() / "tw-bench-shot.png").string();
    for (auto _ : state) {
        Director::instance().drawScene();
        Director::instance().renderer()->saveFrame(file);
    }
    std::filesystem::remove(file);
    Director::reset();
}
BENCHMARK(BM_Shot)->Unit(benchmark::kMillisecond);

// Simulated seconds a driver script plays.
double simulatedSeconds(const std::string& script) {
    std::istringstream in(script);
    double seconds = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string cmd;
        words >> cmd;
        double a = 0, b = 0, c = 0, d = 0, e = 0;
        if (cmd == "wait" && words >> a) seconds += std::round(a * 60) * kFrame;
        if (cmd == "frames" && words >> a) seconds += a * kFrame;
        if (cmd == "tap") seconds += kFrame;
        if (cmd == "drag" && words >> a >> b >> c >> d >> e) seconds += std::round(e * 60) * kFrame;
    }
    return seconds;
}

// Every screen played through the driver as tests and demos play them, without their
// screenshots: the demo's tour of the front screens, then each phase and the paint
// studio from the splash on. x_real_time is simulated seconds per second of wall time.
void BM_HeadlessPlaythrough(benchmark::State& state) {
    std::vector<std::string> scripts;
    double simulated = 0;
    for (const char* name : {"scripts/demo.script", "tests/scenes/scripts/phase1_play.txt",
                             "tests/scenes/scripts/phase2_zoom.txt", "tests/scenes/scripts/phase3_play.txt",
                             "tests/scenes/scripts/phase4_gift.txt", "tests/design/scripts/paint_studio.txt"}) {
        std::ifstream in(std::string(TW_SOURCE_DIR) + "/" + name);
        std::stringstream script;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("shot ", 0) != 0) script << line << '\n';
        scripts.push_back(script.str());
        simulated += simulatedSeconds(scripts.back());
    }
    HostOptions options;
    options.headless = true;
    options.assetsDir = TW_ASSET_DIR;
    options.settingsFile = (std::filesystem::temp_directory_path() / "tw-bench-settings.xml").string();
    double wall = 0;
    for (auto _ : state) {
        for (const std::string& script : scripts) {
            auto app = createGameApplication();
            std::istringstream lines(script);
            std::ostringstream out, err;
            const auto start = std::chrono::steady_clock::now();
            runDriver(options, *app, lines, out, err);
            wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            Director::reset();
        }
    }
    state.counters["x_real_time"] = simulated * static_cast<double>(state.iterations()) / wall;
    state.counters["simulated_s"] = simulated;
    AudioPlayer::setInstance(nullptr);
}
BENCHMARK(BM_HeadlessPlaythrough)->Unit(benchmark::kMillisecond);

}  // namespace
