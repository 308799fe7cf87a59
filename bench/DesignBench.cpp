// What painting costs at 640 x 960. BM_PaintStroke is one finger move of 480 window
// points in the paint studio: 481 dabs of the first brush, tinted, at the design scale,
// into the window-sized canvas, through the scene's own stroke code. BM_PaintStrokeFloor
// lays the same 481 dabs straight down with pixman (each dab's tinted brush made
// beforehand at its place, laid over the canvas where it shows), the least any renderer
// of ours could do; the ratio of the two is printed at the end (goal: no more than 1.3),
// and the stroke must allocate nothing. BM_DesignFrame/N is one whole frame of the studio after N
// stickers were placed (the picture keeps at most Design::kMostStickersOnPicture of
// them, so from there on the figure should stay put, well within 1/60 s);
// BM_DesignFrameCleared/N the same after Clear has put them away, where they should cost
// the frame nothing against N = 0. BM_DesignFrameTall is the studio at 1080 x 2400.
// Floors of whole frames: FrameFloor.h.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <memory>

#include "AllocationCounter.h"
#include "FrameFloor.h"
#include "design/Design.h"
#include "engine/app/Director.h"
#include "engine/app/HostOptions.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/recording/RecordingAudioPlayer.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/platform/jni/JniSupport.h"
#include "engine/render/PixmanRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "kit/ZorImage.h"
#include "kit/ui/ZorButtonImage.h"
#include "shell/GameGlobals.h"

namespace {

using namespace tw;

constexpr float kStroke = 480;  // window points: 481 dabs

// The studio on stage, its colour strips in place, nothing painted yet.
Design* openStudio(Size frame = {640, 960}) {
    setLogEcho(false);
    Director::reset();
    TextureCache::purge();
    SpriteFrameCache::purge();
    FileUtils::instance().setAssetRoot(TW_ASSET_DIR);
    AudioPlayer::setInstance(std::make_unique<RecordingAudioPlayer>());
    Jni::setJavaVM(nullptr);
    setHostOptions(HostOptions{});
    resetGameGlobals();
    Director::instance().setFrameSize(frame);
    Director::instance().setRenderer(std::make_unique<bench::RecordingRenderer>(std::make_unique<PixmanRenderer>()));
    Director::instance().runWithScene(Scene::create());
    Director::instance().replaceScene(Design::scene());
    for (int i = 0; i < 70; ++i) Director::instance().mainLoop(1.0 / 60);
    Scene* s = Director::instance().runningScene();
    return s && !s->children().empty() ? dynamic_cast<Design*>(s->children().front()) : nullptr;
}

bench::RecordingRenderer& recorder() { return *static_cast<bench::RecordingRenderer*>(Director::instance().renderer()); }

void BM_PaintStroke(benchmark::State& state) {
    Design* d = openStudio();
    if (!d) {
        state.SkipWithError("the studio did not open");
        return;
    }
    const Point from{160, 0}, to{160, kStroke};
    d->draw_stroke(to, from);  // warm the texture views and the scratch picture
    bench::FrameMeter meter(bench::softwareRenderer(), d->canvas->target().image());
    meter.start();
    for (auto _ : state) {
        d->draw_stroke(to, from);
        benchmark::DoNotOptimize(d->canvas->pixelAt(320, 480));
    }
    meter.report(state);
    const double dabs = double(state.iterations()) * (kStroke + 1);
    state.counters["us_per_dab"] =
        benchmark::Counter(dabs, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Director::reset();
}
BENCHMARK(BM_PaintStroke)->Iterations(bench::kSteadyFrames)->Unit(benchmark::kMicrosecond);

// The same 481 dabs, each brush picture made beforehand at its place, size and tint,
// laid over the canvas once where it shows.
void BM_PaintStrokeFloor(benchmark::State& state) {
    Design* d = openStudio();
    if (!d) {
        state.SkipWithError("the studio did not open");
        return;
    }
    const Point from{160, 0}, to{160, kStroke};
    d->draw_stroke(to, from);
    auto floor = bench::floorOfNextFrame(recorder(), nullptr, [&] { d->draw_stroke(to, from); }, &d->canvas->target());
    bench::floorFrames(state, *floor);
    floor.reset();
    const double dabs = double(state.iterations()) * (kStroke + 1);
    state.counters["us_per_dab"] =
        benchmark::Counter(dabs, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Director::reset();
}
BENCHMARK(BM_PaintStrokeFloor)->Iterations(bench::kSteadyFrames)->Unit(benchmark::kMicrosecond);

// The studio with `n` stickers, landed on the picture (or parked far away by Clear).
Design* studioWith(int n, bool cleared, Size frame = {640, 960}) {
    Design* d = openStudio(frame);
    if (!d) return nullptr;
    for (int i = 0; i < n; ++i) {
        // Dropped from across the strip, so that they land spread a little.
        getposX = 40.0f + float(i % 10) * 24, getposY = 60;
        d->Stickers_Menu_Touch(d->clip_art_items_2[i % 10]);
    }
    for (int i = 0; i < 40; ++i) Director::instance().mainLoop(1.0 / 60);
    if (cleared) d->clear_picture();
    Director::instance().mainLoop(1.0 / 60);
    return d;
}

void designFrame(benchmark::State& state, int n, bool cleared, Size frame = {640, 960}) {
    Design* d = studioWith(n, cleared, frame);
    if (!d) {
        state.SkipWithError("the studio did not open");
        return;
    }
    bench::engineFrames(state, [] { Director::instance().mainLoop(1.0 / 60); });
    state.counters["stickers"] = d->sticker_count;
    Director::reset();
}

void designFloor(benchmark::State& state, int n, Size frame = {640, 960}) {
    Design* d = studioWith(n, false, frame);
    if (!d) {
        state.SkipWithError("the studio did not open");
        return;
    }
    auto floor = bench::floorOfNextFrame(recorder(), nullptr, [] { Director::instance().mainLoop(1.0 / 60); });
    bench::floorFrames(state, *floor);
    floor.reset();
    state.counters["stickers"] = d->sticker_count;
    Director::reset();
}

constexpr Size kTall{1080, 2400};

int stickers(const benchmark::State& state) { return static_cast<int>(state.range(0)); }
void BM_DesignFrame(benchmark::State& state) { designFrame(state, stickers(state), false); }
void BM_DesignFrameFloor(benchmark::State& state) { designFloor(state, stickers(state)); }
void BM_DesignFrameCleared(benchmark::State& state) { designFrame(state, stickers(state), true); }
// The studio on a 20:9 phone, nothing placed.
void BM_DesignFrameTall(benchmark::State& state) { designFrame(state, 0, false, kTall); }
void BM_DesignFrameTallFloor(benchmark::State& state) { designFloor(state, 0, kTall); }
BENCHMARK(BM_DesignFrame)->Arg(0)->Arg(100)->Arg(1000)->Arg(5000)->Iterations(bench::kSteadyFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DesignFrameFloor)->Arg(0)->Iterations(bench::kSteadyFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DesignFrameCleared)->Arg(0)->Arg(100)->Arg(1000)->Arg(5000)->Iterations(bench::kSteadyFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DesignFrameTall)->Iterations(bench::kTallFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DesignFrameTallFloor)->Iterations(bench::kTallFrames)->Unit(benchmark::kMicrosecond);

}  // namespace
