// A steady wound-care frame at 640 x 960: the glass open, the cotton in hand, a golden
// burst at its peak. One frame is the whole loop: actions and schedules, the cut-out
// texture redrawn from its outside list, the mask punched into it and into the frame, the
// composite, the particles. Beside it the floor (FrameFloor.h): the same visible pixels
// made the cheapest honest way with pixman, each picture already at its place and size,
// composited once where it shows; inside the glass the magnified scene and the outside
// punched by the mask in a scratch of the mask's box. Goal: within 1.3 times the floor,
// and no heap allocation in a steady frame.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "FrameFloor.h"
#include "shell/GameGlobals.h"
#include "treatment/Phase1_View.h"
#include "engine/app/Director.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/PixmanRenderer.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/SpriteFrameCache.h"

namespace {

using namespace tw;

constexpr int kFrameW = 640, kFrameH = 960;
// A 20:9 phone: the window across its width, margins above and below.
constexpr int kTallW = 1080, kTallH = 2400;

void touch(TouchPhase phase, float x, float y) {
    Director::instance().touchDispatcher().handleTouchesInPoints(phase, {1}, {{x * 320 / 768, y * 480 / 1024}});
}
void frames(int n) {
    for (int i = 0; i < n; ++i) Director::instance().mainLoop(1.0 / 60);
}

// Phase 1 with the glass open over the dirt, the cotton held still inside it and the
// golden stars bursting without end.
Phase1_View* steadyPhase1(int frameW = kFrameW, int frameH = kFrameH) {
    setLogEcho(false);
    Director::reset();
    TextureCache::purge();
    SpriteFrameCache::purge();
    FileUtils::instance().setAssetRoot(TW_ASSET_DIR);
    resetGameGlobals();
    Director::instance().setFrameSize({static_cast<float>(frameW), static_cast<float>(frameH)});
    Director::instance().setRenderer(std::make_unique<bench::RecordingRenderer>(std::make_unique<PixmanRenderer>()));
    Director::instance().runWithScene(Phase1_View::scene());
    frames(2);
    auto* view = dynamic_cast<Phase1_View*>(Director::instance().runningScene()->children().front());
    frames(210);
    touch(TouchPhase::Began, 784, 512);
    frames(1);
    touch(TouchPhase::Moved, 600, 505);
    touch(TouchPhase::Ended, 600, 505);
    frames(70);
    touch(TouchPhase::Began, 50, 880);
    touch(TouchPhase::Ended, 50, 880);
    frames(100);
    // The cotton, held inside the glass.
    touch(TouchPhase::Began, 384, 150);
    frames(1);
    touch(TouchPhase::Moved, 420, 560);
    frames(1);
    view->golden_particle();
    view->star_particle->setDuration(-1);
    frames(240);
    AutoreleasePool::instance().drain();
    return view;
}

bench::RecordingRenderer& recorder() { return *static_cast<bench::RecordingRenderer*>(Director::instance().renderer()); }

void leave() {
    Director::reset();
    TextureCache::purge();
    SpriteFrameCache::purge();
}

void phase1Frames(benchmark::State& state, int frameW, int frameH) {
    Phase1_View* view = steadyPhase1(frameW, frameH);
    bench::engineFrames(state, [] { Director::instance().mainLoop(1.0 / 60); });
    state.counters["tool_state"] = view->tool_state;
    state.counters["particles"] = view->star_particle->particleCount();
    leave();
}

void phase1Floor(benchmark::State& state, int frameW, int frameH) {
    Phase1_View* view = steadyPhase1(frameW, frameH);
    auto floor = bench::floorOfNextFrame(recorder(), view->view_texture->texture(),
                                         [] { Director::instance().mainLoop(1.0 / 60); });
    bench::floorFrames(state, *floor);
    floor.reset();
    leave();
}

void BM_Phase1Frame(benchmark::State& state) { phase1Frames(state, kFrameW, kFrameH); }
BENCHMARK(BM_Phase1Frame)->Iterations(bench::kSteadyFrames)->Unit(benchmark::kMicrosecond);
void BM_Phase1FrameFloor(benchmark::State& state) { phase1Floor(state, kFrameW, kFrameH); }
BENCHMARK(BM_Phase1FrameFloor)->Iterations(bench::kSteadyFrames)->Unit(benchmark::kMicrosecond);

// The same frame on a 20:9 phone: the margins carry the backdrop on and cost only the
// pixels they cover.
void BM_Phase1FrameTall(benchmark::State& state) { phase1Frames(state, kTallW, kTallH); }
BENCHMARK(BM_Phase1FrameTall)->Iterations(bench::kTallFrames)->Unit(benchmark::kMicrosecond);
void BM_Phase1FrameTallFloor(benchmark::State& state) { phase1Floor(state, kTallW, kTallH); }
BENCHMARK(BM_Phase1FrameTallFloor)->Iterations(bench::kTallFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

