// A frame of the x-ray scene at its busiest steady moment, at 640 x 960: the x-ray window
// open (the view texture cleared, the scene around it copied in and the hole punched,
// every frame) and the bone setter squeezing, as the game steps it (tasks, actions,
// scheduler, drawing, the pool drain). Beside it, its floor: the very pixman calls that
// frame made, replayed straight, no engine in between. Goal: within 1.3 times the floor,
// and no heap allocation in a steady frame (one without a blink of the patient).
//
// The floor is taken by standing in for four pixman entry points in this binary: while a
// recording is asked for they note each call (in order, with its arguments) before
// passing it on to the library; otherwise they only pass it on.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <pixman.h>

#include <memory>
#include <vector>

#include "AllocationCounter.h"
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
#include "engine/scene/SpriteFrameCache.h"

namespace {

// ---- the recording stand-ins ----------------------------------------------------------

struct PixmanCall {
    enum Kind { Composite, Transform, Filter, Fill } kind;
    pixman_op_t op;
    pixman_image_t *a, *b, *c;
    int32_t args[8];
    pixman_transform_t transform;
    bool hasTransform;
    pixman_filter_t filter;
    pixman_color_t color;
    pixman_box32_t box;
};

bool g_recording = false;
std::vector<PixmanCall>* g_calls = nullptr;

template <class F>
F real(const char* name) {
    static_assert(sizeof(F) == sizeof(void*));
    void* f = dlsym(RTLD_NEXT, name);
    F out;
    __builtin_memcpy(&out, &f, sizeof f);
    return out;
}

using CompositeFn = void (*)(pixman_op_t, pixman_image_t*, pixman_image_t*, pixman_image_t*, int32_t, int32_t, int32_t,
                             int32_t, int32_t, int32_t, int32_t, int32_t);
using TransformFn = pixman_bool_t (*)(pixman_image_t*, const pixman_transform_t*);
using FilterFn = pixman_bool_t (*)(pixman_image_t*, pixman_filter_t, const pixman_fixed_t*, int);
using FillFn = pixman_bool_t (*)(pixman_op_t, pixman_image_t*, const pixman_color_t*, int, const pixman_box32_t*);

CompositeFn realComposite() {
    static CompositeFn f = real<CompositeFn>("pixman_image_composite32");
    return f;
}
TransformFn realTransform() {
    static TransformFn f = real<TransformFn>("pixman_image_set_transform");
    return f;
}
FilterFn realFilter() {
    static FilterFn f = real<FilterFn>("pixman_image_set_filter");
    return f;
}
FillFn realFill() {
    static FillFn f = real<FillFn>("pixman_image_fill_boxes");
    return f;
}

void note(const PixmanCall& c) {
    if (g_recording && g_calls) g_calls->push_back(c);
}

}  // namespace

extern "C" {

void pixman_image_composite32(pixman_op_t op, pixman_image_t* src, pixman_image_t* mask, pixman_image_t* dest,
                              int32_t src_x, int32_t src_y, int32_t mask_x, int32_t mask_y, int32_t dest_x,
                              int32_t dest_y, int32_t width, int32_t height) {
    if (g_recording) {
        PixmanCall c{};
        c.kind = PixmanCall::Composite;
        c.op = op, c.a = src, c.b = mask, c.c = dest;
        const int32_t args[8] = {src_x, src_y, mask_x, mask_y, dest_x, dest_y, width, height};
        for (int i = 0; i < 8; ++i) c.args[i] = args[i];
        note(c);
    }
    realComposite()(op, src, mask, dest, src_x, src_y, mask_x, mask_y, dest_x, dest_y, width, height);
}

pixman_bool_t pixman_image_set_transform(pixman_image_t* image, const pixman_transform_t* transform) {
    if (g_recording) {
        PixmanCall c{};
        c.kind = PixmanCall::Transform;
        c.a = image;
        c.hasTransform = transform != nullptr;
        if (transform) c.transform = *transform;
        note(c);
    }
    return realTransform()(image, transform);
}

pixman_bool_t pixman_image_set_filter(pixman_image_t* image, pixman_filter_t filter, const pixman_fixed_t* params,
                                      int n_params) {
    if (g_recording && !params) {
        PixmanCall c{};
        c.kind = PixmanCall::Filter;
        c.a = image;
        c.filter = filter;
        note(c);
    }
    return realFilter()(image, filter, params, n_params);
}

pixman_bool_t pixman_image_fill_boxes(pixman_op_t op, pixman_image_t* dest, const pixman_color_t* color, int n_boxes,
                                      const pixman_box32_t* boxes) {
    if (g_recording && n_boxes == 1) {
        PixmanCall c{};
        c.kind = PixmanCall::Fill;
        c.op = op, c.a = dest, c.color = *color, c.box = boxes[0];
        note(c);
    }
    return realFill()(op, dest, color, n_boxes, boxes);
}

}  // extern "C"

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
    Director::instance().setRenderer(std::make_unique<PixmanRenderer>());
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
    uint64_t steadyAllocations = 0, allAllocations = 0;
    int64_t frames = 0, steadyFrames = 0;
    for (auto _ : state) {
        const bool blinkingBefore = view->face_state == 2;
        const uint64_t before = bench::allocationCount();
        Director::instance().mainLoop(1.0 / 60);
        const uint64_t made = bench::allocationCount() - before;
        allAllocations += made;
        ++frames;
        if (!blinkingBefore && view->face_state != 2) {
            steadyAllocations += made;
            ++steadyFrames;
        }
    }
    state.counters["allocs_per_frame"] = frames ? double(allAllocations) / double(frames) : 0.0;
    state.counters["allocs_per_steady_frame"] = steadyFrames ? double(steadyAllocations) / double(steadyFrames) : 0.0;
    finish();
}
BENCHMARK(BM_Phase3Frame)->Unit(benchmark::kMicrosecond);

void BM_Phase3FrameFloor(benchmark::State& state) {
    Phase3_View* view = busyXray();
    if (!view) {
        state.SkipWithError("the x-ray scene did not reach the bone setting");
        finish();
        return;
    }
    step(3.0 / 60);
    std::vector<PixmanCall> calls;
    calls.reserve(4096);
    g_calls = &calls;
    g_recording = true;
    Director::instance().mainLoop(1.0 / 60);
    g_recording = false;
    g_calls = nullptr;
    const CompositeFn composite = realComposite();
    const TransformFn transform = realTransform();
    const FilterFn filter = realFilter();
    const FillFn fill = realFill();
    for (auto _ : state) {
        for (const PixmanCall& c : calls) {
            switch (c.kind) {
                case PixmanCall::Composite:
                    composite(c.op, c.a, c.b, c.c, c.args[0], c.args[1], c.args[2], c.args[3], c.args[4], c.args[5],
                              c.args[6], c.args[7]);
                    break;
                case PixmanCall::Transform: transform(c.a, c.hasTransform ? &c.transform : nullptr); break;
                case PixmanCall::Filter: filter(c.a, c.filter, nullptr, 0); break;
                case PixmanCall::Fill: fill(c.op, c.a, &c.color, 1, &c.box); break;
            }
        }
    }
    state.counters["pixman_calls"] = static_cast<double>(calls.size());
    finish();
}
BENCHMARK(BM_Phase3FrameFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
