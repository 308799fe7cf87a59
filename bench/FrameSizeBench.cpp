// What a steady frame costs per pixel as the screen grows: phase 1 with the glass open,
// the title and the paint studio, each at 640 x 960 (2:3), 1080 x 1920 (16:9),
// 1080 x 2400 (20:9) and 1440 x 2560. A frame that shows the same pictures, only
// larger, should cost about the same per pixel: the counter ns_per_pixel is the
// figure to compare across sizes of one screen (goal: the tall phone's within 1.3 x the
// 640 x 960 one's), and resampled_mb what the kept resampled pictures hold.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <memory>

#include "design/Design.h"
#include "engine/app/Director.h"
#include "engine/app/HostOptions.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/recording/RecordingAudioPlayer.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/platform/jni/JniSupport.h"
#include "engine/render/PixmanRenderer.h"
#include "engine/render/RowBands.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "screens/HelloWorld.h"
#include "shell/GameGlobals.h"
#include "treatment/Phase1_View.h"

namespace {

using namespace tw;

constexpr double kFrame = 1.0 / 60;

void frames(int n) {
    for (int i = 0; i < n; ++i) Director::instance().mainLoop(kFrame);
}

void touch(TouchPhase phase, float x, float y) {
    Director::instance().touchDispatcher().handleTouchesInPoints(phase, {1}, {{x * 320 / 768, y * 480 / 1024}});
}

PixmanRenderer& renderer() { return *static_cast<PixmanRenderer*>(Director::instance().renderer()); }

void world(int w, int h) {
    setLogEcho(false);
    Director::reset();
    TextureCache::purge();
    SpriteFrameCache::purge();
    FileUtils::instance().setAssetRoot(TW_ASSET_DIR);
    AudioPlayer::setInstance(std::make_unique<RecordingAudioPlayer>());
    Jni::setJavaVM(nullptr);
    setHostOptions(HostOptions{});
    resetGameGlobals();
    auto& d = Director::instance();
    d.setFrameSize({static_cast<float>(w), static_cast<float>(h)});
    d.setDesignResolution({320, 480}, ResolutionPolicy::ShowAll);
    d.setRenderer(std::make_unique<PixmanRenderer>());
    RowBands::instance().setHelpers(0);
}

// The glass open over the dirt, the cotton held inside it, the golden stars bursting.
void phase1() {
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
    touch(TouchPhase::Began, 384, 150);
    frames(1);
    touch(TouchPhase::Moved, 420, 560);
    frames(1);
    view->golden_particle();
    view->star_particle->setDuration(-1);
    frames(240);
}

void title() {
    Director::instance().runWithScene(HelloWorld::scene());
    frames(240);
}

void studio() {
    Director::instance().runWithScene(Scene::create());
    Director::instance().replaceScene(Design::scene());
    frames(70);
}

void BM_FrameSize(benchmark::State& state) {
    const int w = static_cast<int>(state.range(1)), h = static_cast<int>(state.range(2));
    world(w, h);
    void (*const screens[])() = {phase1, title, studio};
    screens[state.range(0)]();
    AutoreleasePool::instance().drain();
    pixman_image_t* frame = renderer().frameImage();
    const double pixels = double(pixman_image_get_width(frame)) * pixman_image_get_height(frame);
    for (auto _ : state) {
        Director::instance().mainLoop(kFrame);
        benchmark::DoNotOptimize(pixman_image_get_data(frame));
    }
    state.counters["frame_w"] = pixman_image_get_width(frame);
    state.counters["frame_h"] = pixman_image_get_height(frame);
    state.counters["ns_per_pixel"] =
        benchmark::Counter(pixels * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["resampled_mb"] = double(renderer().resampleCache().bytes()) / (1 << 20);
    state.counters["resampled"] = double(renderer().resampleCache().entries());
    Director::reset();
}

void sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"screen", "w", "h"});
    for (int screen : {0, 1, 2})
        for (auto [w, h] : {std::pair{640, 960}, {1080, 1920}, {1080, 2400}, {1440, 2560}}) b->Args({screen, w, h});
}
BENCHMARK(BM_FrameSize)->Apply(sizes)->Unit(benchmark::kMicrosecond);

}  // namespace
