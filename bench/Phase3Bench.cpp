// A frame of the x-ray scene at its busiest steady moment, at 640 x 960: the x-ray window
// open (the view texture cleared, the scene around it copied in and the hole punched,
// every frame) and the bone setter squeezing, as the game steps it (tasks, actions,
// scheduler, drawing, the pool drain). Beside it, its floor: the pictures that frame drew,
// already cut to their place and size, composited straight with pixman. Goal: within 1.3
// times the floor, and no heap allocation in a steady frame (one without a blink of the
// patient): allocs_per_frame counts every frame, allocs_per_steady_frame those without.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "FrameFloor.h"
#include "kit/ZorArray.h"
#include "kit/ZorImage.h"
#include "kit/ZorString.h"
#include "kit/ZorTimer.h"
#include "kit/actions/ZorFrameAnimation.h"
#include "kit/actions/ZorRepeatForever.h"
#include "shell/GameGlobals.h"
#include "treatment/Phase3_View.h"
#include "engine/app/Director.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/PixmanRenderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/SpriteFrameCache.h"

namespace {

using namespace tw;

void touchAt(TouchPhase phase, float pageX, float pageY) {
    const Size w = Director::instance().winSize();
    Director::instance().touchDispatcher().handleTouchesInPoints(phase, {1}, {{pageX * w.width / 768, pageY * w.height / 1024}});
}

void step(double seconds) {
    const int n = static_cast<int>(seconds * 60 + 0.5);
    for (int i = 0; i < n; ++i) Director::instance().mainLoop(1.0 / 60);
}

// The x-ray scene with its window open and the bone setter at work, squeezing without end.
Phase3_View* busyXray() {
    setLogEcho(false);
    Director::reset();
    TextureCache::purge();
    SpriteFrameCache::purge();
    Director::instance().setFrameSize({640, 960});
    Director::instance().setRenderer(std::make_unique<bench::RecordingRenderer>(std::make_unique<PixmanRenderer>()));
    FileUtils::instance().setAssetRoot(TW_ASSET_DIR);
    resetGameGlobals();
    button_enable3[0] = 5;  // the pieces are out: the setter is next
    Director::instance().runWithScene(Phase3_View::scene());
    step(1.2);
    auto* view = dynamic_cast<Phase3_View*>(Director::instance().runningScene()->children().front());
    // Machine onto the patient, joystick, panel to the setter, setter onto the fracture.
    touchAt(TouchPhase::Began, 600, 476), step(1.0 / 60);
    touchAt(TouchPhase::Moved, 450, 494), step(1.0 / 60);
    touchAt(TouchPhase::Ended, 450, 494), step(1.0);
    touchAt(TouchPhase::Began, 50, 880), step(1.0 / 60);
    touchAt(TouchPhase::Ended, 50, 880), step(2.2);
    touchAt(TouchPhase::Began, 648, 200), step(1.0 / 60);
    touchAt(TouchPhase::Ended, 648, 200), step(0.3);
    touchAt(TouchPhase::Began, 384, 150), step(1.0 / 60);
    touchAt(TouchPhase::Moved, 425, 320), step(1.0 / 60);
    if (!view || view->tool_state != 50) return nullptr;
    // Keep it squeezing: the fracture is never quite set.
    ZorTimer::ZorUnschedule(view, &Phase3_View::plucker_end);
    ZorImage* setter = view->tools_in_hand[1];
    setter->stopAllActions();
    ZorArray* frames = ZorArray::setObjects(ZorString::stringWithFormat("phase3_p2_Pluckr-2-Use-%d.png", 2),
                                            ZorString::stringWithFormat("phase3_p2_Pluckr-2-Use-%d.png", 1));
    setter->applyAction(ZorRepeatForever::applyRepeatForever(ZorFrameAnimation::applyFrame(0.3f, frames)));
    step(0.1);
    return view;
}

void finish() {
    AutoreleasePool::instance().drain();
    Director::reset();
    SpriteFrameCache::purge();
    TextureCache::purge();
}

void BM_Phase3Frame(benchmark::State& state) {
    Phase3_View* view = busyXray();
    if (!view) {
        state.SkipWithError("the x-ray scene did not reach the bone setting");
        finish();
        return;
    }
    step(3.0 / 60);  // first-use caches warm up
    // The patient blinks every 5 s, building the blink as it goes; the frames of a blink are
    // counted apart from the steady ones.
    uint64_t steadyAllocations = 0;
    int64_t steadyFrames = 0;
    bench::FrameMeter meter(bench::softwareRenderer());
    meter.start();
    for (auto _ : state) {
        const bool blinkingBefore = view->face_state == 2;
        const uint64_t before = bench::allocationCount();
        Director::instance().mainLoop(1.0 / 60);
        const uint64_t made = bench::allocationCount() - before;
        if (!blinkingBefore && view->face_state != 2) {
            steadyAllocations += made;
            ++steadyFrames;
        }
    }
    meter.report(state);
    state.counters["allocs_per_steady_frame"] = steadyFrames ? double(steadyAllocations) / double(steadyFrames) : 0.0;
    finish();
}
BENCHMARK(BM_Phase3Frame)->Iterations(bench::kSteadyFrames)->Unit(benchmark::kMicrosecond);

void BM_Phase3FrameFloor(benchmark::State& state) {
    Phase3_View* view = busyXray();
    if (!view) {
        state.SkipWithError("the x-ray scene did not reach the bone setting");
        finish();
        return;
    }
    step(3.0 / 60);
    auto& recorder = *static_cast<bench::RecordingRenderer*>(Director::instance().renderer());
    auto floor = bench::floorOfNextFrame(recorder, view->view_texture->texture(),
                                         [] { Director::instance().mainLoop(1.0 / 60); });
    bench::floorFrames(state, *floor);
    floor.reset();
    finish();
}
BENCHMARK(BM_Phase3FrameFloor)->Iterations(bench::kSteadyFrames)->Unit(benchmark::kMicrosecond);

}  // namespace
