// The zoom-glass phase's frame at 640 x 960, open with the suction stream running and the
// zapper beam flickering, beside its floor (FrameFloor.h): the same visible pixels made
// the cheapest honest way with pixman. Goal: the engine's whole frame (updates, the
// cut-out refresh, drawing, the pool drain) within 1.3 times the floor, without
// allocating. allocs_per_frame counts every frame, the patient's blink every five
// seconds included (it builds its animation afresh); steady_allocs counts the
// allocations of the frames around which the face stayed still.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "FrameFloor.h"
#include "treatment/Phase2_View.h"
#include "kit/ZorImage.h"
#include "shell/DesignSpace.h"
#include "shell/GameGlobals.h"
#include "engine/app/Director.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/recording/RecordingAudioPlayer.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/PixmanRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"

namespace {

using namespace tw;

constexpr int kFrameW = 640, kFrameH = 960;

std::unique_ptr<bench::RecordingRenderer> recorder() {
    return std::make_unique<bench::RecordingRenderer>(std::make_unique<PixmanRenderer>());
}

struct Phase2Frame {
    Phase2_View* view = nullptr;
};

// The phase as a player leaves it mid-treatment: the glass open, the suction tool in the
// hand over the skin (its stream at its steady fill), the zapper beam on screen.
Phase2Frame openPhase2(std::unique_ptr<Renderer> renderer) {
    setLogEcho(false);
    Director::reset();
    TextureCache::purge();
    SpriteFrameCache::purge();
    AudioPlayer::setInstance(std::make_unique<RecordingAudioPlayer>());
    FileUtils::instance().setAssetRoot(TW_ASSET_DIR);
    resetGameGlobals();
    Director& director = Director::instance();
    director.setFrameSize({kFrameW, kFrameH});
    director.setDesignResolution({320, 480}, ResolutionPolicy::ShowAll);
    director.setRenderer(std::move(renderer));
    director.runWithScene(Phase2_View::scene());
    director.mainLoop(1.0 / 60);
    Phase2Frame f;
    f.view = dynamic_cast<Phase2_View*>(director.runningScene()->children().front());
    f.view->start_zoom(0);
    for (int i = 0; i < 150; ++i) director.mainLoop(1.0 / 60);
    TouchDispatcher& touches = director.touchDispatcher();
    touches.handleTouchesInPoints(TouchPhase::Began, {1}, {page::point(384, 120)});
    touches.handleTouchesInPoints(TouchPhase::Moved, {1}, {page::point(330, 300)});
    f.view->laser_beam->setVisible(true);
    f.view->laser_beam->setPosition(page::point(560, 560));
    // The stream fills up over its particles' one-second life.
    for (int i = 0; i < 120; ++i) director.mainLoop(1.0 / 60);
    return f;
}

void closePhase2() {
    Director::reset();
    TextureCache::purge();
    SpriteFrameCache::purge();
    AudioPlayer::setInstance(nullptr);
}

void BM_Phase2Frame(benchmark::State& state) {
    Phase2_View* view = openPhase2(recorder()).view;
    uint64_t steady = 0;
    bench::FrameMeter meter(bench::softwareRenderer());
    meter.start();
    for (auto _ : state) {
        const int face = view->face_state;
        const uint64_t before = bench::allocationCount();
        Director::instance().mainLoop(1.0 / 60);
        if (face != 2 && view->face_state != 2) steady += bench::allocationCount() - before;
    }
    meter.report(state);
    state.counters["steady_allocs"] = double(steady);
    closePhase2();
}
BENCHMARK(BM_Phase2Frame)->Iterations(bench::kSteadyFrames)->Unit(benchmark::kMicrosecond);

void BM_Phase2FrameFloor(benchmark::State& state) {
    auto rec = recorder();
    bench::RecordingRenderer* r = rec.get();
    Phase2_View* view = openPhase2(std::move(rec)).view;
    auto floor = bench::floorOfNextFrame(*r, view->view_texture->texture(),
                                         [] { Director::instance().mainLoop(1.0 / 60); });
    bench::floorFrames(state, *floor);
    floor.reset();
    closePhase2();
}
BENCHMARK(BM_Phase2FrameFloor)->Iterations(bench::kSteadyFrames)->Unit(benchmark::kMicrosecond);

}  // namespace
