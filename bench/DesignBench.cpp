// What painting costs at 640 x 960. BM_PaintStroke is one finger move of 480 window
// points in the paint studio: 481 dabs of the first brush, tinted, at the design scale,
// into the window-sized canvas, through the scene's own stroke code. BM_PaintStrokeFloor
// lays the same 481 dabs straight down with pixman (the tinted brush made in a scratch
// picture, then laid over the canvas), the least any renderer of ours could do; the
// ratio of the two is printed at the end (goal: no more than 1.3), and the stroke must
// allocate nothing per dab. BM_DesignFrame/N is one whole frame of the studio after N
// stickers were placed (the picture keeps at most Design::kMostStickersOnPicture of
// them, so from there on the figure should stay put, well within 1/60 s);
// BM_DesignFrameCleared/N the same after Clear has put them away, where they should cost
// the frame nothing against N = 0.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <memory>

#include "AllocationCounter.h"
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
Design* openStudio() {
    setLogEcho(false);
    Director::reset();
    TextureCache::purge();
    SpriteFrameCache::purge();
    FileUtils::instance().setAssetRoot(TW_ASSET_DIR);
    AudioPlayer::setInstance(std::make_unique<RecordingAudioPlayer>());
    Jni::setJavaVM(nullptr);
    setHostOptions(HostOptions{});
    resetGameGlobals();
    Director::instance().setFrameSize({640, 960});
    Director::instance().setRenderer(std::make_unique<PixmanRenderer>());
    Director::instance().runWithScene(Scene::create());
    Director::instance().replaceScene(Design::scene());
    for (int i = 0; i < 70; ++i) Director::instance().mainLoop(1.0 / 60);
    Scene* s = Director::instance().runningScene();
    return s && !s->children().empty() ? dynamic_cast<Design*>(s->children().front()) : nullptr;
}

void BM_PaintStroke(benchmark::State& state) {
    Design* d = openStudio();
    if (!d) {
        state.SkipWithError("the studio did not open");
        return;
    }
    const Point from{160, 0}, to{160, kStroke};
    d->draw_stroke(to, from);  // warm the texture views and the scratch picture
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        d->draw_stroke(to, from);
        benchmark::DoNotOptimize(d->canvas->pixelAt(320, 480));
    }
    const double dabs = double(state.iterations()) * (kStroke + 1);
    state.counters["allocs_per_dab"] = double(bench::allocationCount() - before) / dabs;
    state.counters["us_per_dab"] =
        benchmark::Counter(dabs, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Director::reset();
}
BENCHMARK(BM_PaintStroke)->Unit(benchmark::kMicrosecond);

void BM_PaintStrokeFloor(benchmark::State& state) {
    Design* d = openStudio();
    if (!d) {
        state.SkipWithError("the studio did not open");
        return;
    }
    // The same brush picture as stored, the same canvas size, the same red.
    pixman_image_t* brush = d->brush->texture()->storedImage();
    const int bw = pixman_image_get_width(brush), bh = pixman_image_get_height(brush);
    pixman_image_t* canvas = pixman_image_create_bits(PIXMAN_a8r8g8b8, 640, 960, nullptr, 640 * 4);
    pixman_image_t* scratch = pixman_image_create_bits(PIXMAN_a8r8g8b8, 640, 960, nullptr, 640 * 4);
    // The tint as a one-pixel repeating picture, pixman's cheapest mask.
    pixman_image_t* tint = pixman_image_create_bits(PIXMAN_a8r8g8b8, 1, 1, nullptr, 4);
    *pixman_image_get_data(tint) = 0xffff0000u;
    pixman_image_set_repeat(tint, PIXMAN_REPEAT_NORMAL);
    pixman_image_set_component_alpha(tint, 1);
    pixman_image_set_filter(brush, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // Pixels of the dab on the canvas against pixels of the stored brush.
    const double scale = double(d->brush->scaleX()) * 2 * d->brush->contentSize().width / bw;
    const double w = bw * scale, h = bh * scale;
    auto stroke = [&] {
        for (int i = 0; i <= int(kStroke); ++i) {
            const double cx = 320, cy = 960 - 2.0 * i;
            const int x0 = int(cx - w / 2), y0 = int(cy - h / 2), x1 = int(cx + w / 2) + 1,
                      y1 = int(cy + h / 2) + 1;
            pixman_transform_t t;
            pixman_transform_init_scale(&t, pixman_double_to_fixed(1 / scale),
                                        pixman_double_to_fixed(1 / scale));
            t.matrix[0][2] = pixman_double_to_fixed(-(cx - w / 2) / scale);
            t.matrix[1][2] = pixman_double_to_fixed(-(cy - h / 2) / scale);
            pixman_image_set_transform(brush, &t);
            pixman_image_composite32(PIXMAN_OP_SRC, brush, tint, scratch, x0, y0, 0, 0, x0, y0, x1 - x0,
                                     y1 - y0);
            pixman_image_composite32(PIXMAN_OP_OVER, scratch, nullptr, canvas, x0, y0, 0, 0, x0, y0, x1 - x0,
                                     y1 - y0);
        }
    };
    stroke();
    for (auto _ : state) {
        stroke();
        benchmark::DoNotOptimize(pixman_image_get_data(canvas)[640 * 480 + 320]);
    }
    pixman_image_set_transform(brush, nullptr);
    pixman_image_unref(tint);
    pixman_image_unref(scratch);
    pixman_image_unref(canvas);
    const double dabs = double(state.iterations()) * (kStroke + 1);
    state.counters["us_per_dab"] =
        benchmark::Counter(dabs, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Director::reset();
}
BENCHMARK(BM_PaintStrokeFloor)->Unit(benchmark::kMicrosecond);

// The studio with `n` stickers, landed on the picture (or parked far away by Clear).
void designFrame(benchmark::State& state, bool cleared) {
    Design* d = openStudio();
    if (!d) {
        state.SkipWithError("the studio did not open");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        // Dropped from across the strip, so that they land spread a little.
        getposX = 40.0f + float(i % 10) * 24, getposY = 60;
        d->Stickers_Menu_Touch(d->clip_art_items_2[i % 10]);
    }
    for (int i = 0; i < 40; ++i) Director::instance().mainLoop(1.0 / 60);
    if (cleared) d->clear_picture();
    Director::instance().mainLoop(1.0 / 60);
    for (auto _ : state) Director::instance().mainLoop(1.0 / 60);
    state.counters["stickers"] = d->sticker_count;
    Director::reset();
}

void BM_DesignFrame(benchmark::State& state) { designFrame(state, false); }
void BM_DesignFrameCleared(benchmark::State& state) { designFrame(state, true); }
BENCHMARK(BM_DesignFrame)->Arg(0)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DesignFrameCleared)->Arg(0)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
