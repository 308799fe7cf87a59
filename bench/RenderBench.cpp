// What a treatment screen's frame costs the renderer at 640 x 960, beside the floor: the
// same composites done straight with pixman, no engine in between. Goal: the engine
// within 1.3 times the floor. And a static scene's frame, which must not allocate.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "BenchPictures.h"
#include "engine/app/Director.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Image.h"
#include "engine/render/PixmanRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

using namespace tw;
using bench::argb;
using bench::backdrop;
using bench::blob;
using bench::foreground;
using bench::picture;

constexpr int kFrameW = 640, kFrameH = 960;
// Points per page pixel: pictures made for a 768 x 1024 page are shown on 320 x 480 points, two
// frame pixels to a point. A 144 x 144 picture covers 60 x 67.5 points, so 120 x 135 pixels.
constexpr float kDesignX = 320.0f / 768, kDesignY = 480.0f / 1024;


// Everything a heavy frame draws, as the engine sees it and as the floor sees it.
struct HeavyScene {
    Scene* scene = nullptr;
    RefPtr<Node> holder;  // the nodes copied into the render texture
    RenderTexture* rt = nullptr;
    // Plain pointers: the holder keeps these and the mask alive, so it must be reset only after
    // the last frame.
    std::vector<Sprite*> rtSprites;
    Sprite* mask = nullptr;

    // Floor: the same stored pictures and where each lands (top-left pixel).
    struct Placed {
        // Borrowed from its texture: nothing here refs or unrefs it, so the texture has to outlive
        // the drawing loop.
        pixman_image_t* image;
        int x, y;
    };
    std::vector<Placed> screenDraws, rtDraws;
    Placed maskDraw{};
};

Sprite* placed(Texture* t, float px, float py) {
    Sprite* s = Sprite::createWithTexture(t);
    s->setAnchorPoint({0, 0});
    s->setScaleX(kDesignX);
    s->setScaleY(kDesignY);
    s->setPosition(px, py);
    return s;
}

HeavyScene buildHeavyScene() {
    setLogEcho(false);
    // Google Benchmark may call a benchmark function several times to settle its iteration count,
    // so each build starts from a fresh Director and an empty texture cache.
    Director::reset();
    TextureCache::purge();
    Director::instance().setFrameSize({kFrameW, kFrameH});
    Director::instance().setRenderer(std::make_unique<PixmanRenderer>());
    HeavyScene h;
    h.scene = Scene::create();
    Director::instance().runWithScene(h.scene);

    Texture* bg1 = Texture::createFromImage(picture(768, 1024, backdrop));
    Texture* bg2 = Texture::createFromImage(picture(768, 1024, foreground));
    Texture* small = Texture::createFromImage(picture(144, 144, blob));
    Texture* medium = Texture::createFromImage(picture(192, 192, blob));
    Texture* disc = Texture::createFromImage(picture(240, 240, blob));
    auto floorAt = [](Texture* t, float px, float py) {
        // Points count up from the bottom, pixman's rows down from the top, so the bottom edge is
        // found first and the stored height taken off. At (62, 130) x is 124 and bottom is 960 -
        // 260 = 700; a picture stored 135 rows high starts at row 565.
        const int x = int(std::lround(px * 2)), bottom = kFrameH - int(std::lround(py * 2));
        return HeavyScene::Placed{t->storedImage(), x, bottom - t->storedHeight()};
    };

    for (Texture* t : {bg1, bg2}) {
        h.scene->addChild(placed(t, 0, 0));
        h.screenDraws.push_back(floorAt(t, 0, 0));
    }
    for (int i = 0; i < 20; ++i) {
        const float px = float((i % 5) * 60 + 2), py = float((i / 5) * 110 + 20);
        h.scene->addChild(placed(small, px, py));
        h.screenDraws.push_back(floorAt(small, px, py));
    }
    // Kept out of the scene, so drawScene doesn't draw these nodes a second time; the reference
    // taken here carries them past the pool drain below.
    h.holder = RefPtr<Node>::retain(Node::create());
    for (int i = 0; i < 7; ++i) {
        const float px = float((i % 3) * 100 + 10), py = float((i / 3) * 140 + 30);
        Sprite* s = placed(medium, px, py);
        h.holder->addChild(s);
        h.rtSprites.push_back(s);
        h.rtDraws.push_back(floorAt(medium, px, py));
    }
    h.mask = placed(disc, 110, 190);
    // The destination keeps 1 - source alpha of itself: an opaque mask pixel clears it, one of
    // alpha 0.25 leaves three quarters. The floor's PIXMAN_OP_OUT_REVERSE does the same sum.
    h.mask->setBlendFunc({gl::ZERO, gl::ONE_MINUS_SRC_ALPHA});
    h.holder->addChild(h.mask);
    h.maskDraw = floorAt(disc, 110, 190);

    h.rt = RenderTexture::create(320, 480);
    // Centred, the 320 x 480 texture covers the whole screen, and z-order 10 puts it over the
    // sprites, as the floor's last composite does.
    h.rt->setPosition(160, 240);
    h.scene->addChild(h.rt, 10);
    AutoreleasePool::instance().drain();
    return h;
}

// The mask goes last because it can cut only what is already in the texture, and the texture is
// ended before drawScene shows it.
void heavyEngineFrame(HeavyScene& h) {
    h.rt->beginWithClear(0, 0, 0, 1);
    for (Sprite* s : h.rtSprites) h.rt->visitNode(s);
    h.rt->visitNode(h.mask);
    h.rt->end();
    Director::instance().drawScene();
}

void BM_HeavyFrame(benchmark::State& state) {
    HeavyScene h = buildHeavyScene();
    for (auto _ : state) {
        heavyEngineFrame(h);
        benchmark::DoNotOptimize(pixman_image_get_data(static_cast<PixmanRenderer*>(Director::instance().renderer())->frameImage()));
    }
    // No scene owns the holder, so resetting the Director alone wouldn't release it.
    h.holder.reset();
    Director::reset();
    TextureCache::purge();
}
BENCHMARK(BM_HeavyFrame)->Unit(benchmark::kMicrosecond);

void BM_HeavyFrameFloor(benchmark::State& state) {
    HeavyScene h = buildHeavyScene();
    // Given no buffer, pixman allocates the pixels itself and frees them with the image. The
    // stride is in bytes: 640 * 4 = 2560.
    pixman_image_t* frame = pixman_image_create_bits(PIXMAN_a8r8g8b8, kFrameW, kFrameH, nullptr, kFrameW * 4);
    pixman_image_t* rt = pixman_image_create_bits(PIXMAN_a8r8g8b8, kFrameW, kFrameH, nullptr, kFrameW * 4);
    const pixman_color_t black{0, 0, 0, 0xffff};
    const pixman_box32_t all{0, 0, kFrameW, kFrameH};
    auto put = [](pixman_op_t op, const HeavyScene::Placed& p, pixman_image_t* dst) {
        pixman_image_composite32(op, p.image, nullptr, dst, 0, 0, 0, 0, p.x, p.y, pixman_image_get_width(p.image),
                                 pixman_image_get_height(p.image));
    };
    // Keeps the order of heavyEngineFrame: seven pictures and the mask into the texture, 22
    // pictures onto the frame, then the whole texture over them, with the scene showing through
    // the hole.
    for (auto _ : state) {
        pixman_image_fill_boxes(PIXMAN_OP_SRC, rt, &black, 1, &all);
        for (const auto& p : h.rtDraws) put(PIXMAN_OP_OVER, p, rt);
        put(PIXMAN_OP_OUT_REVERSE, h.maskDraw, rt);
        pixman_image_fill_boxes(PIXMAN_OP_SRC, frame, &black, 1, &all);
        for (const auto& p : h.screenDraws) put(PIXMAN_OP_OVER, p, frame);
        pixman_image_composite32(PIXMAN_OP_OVER, rt, nullptr, frame, 0, 0, 0, 0, 0, 0, kFrameW, kFrameH);
        benchmark::DoNotOptimize(pixman_image_get_data(frame));
    }
    pixman_image_unref(frame);
    pixman_image_unref(rt);
    h.holder.reset();
    Director::reset();
    TextureCache::purge();
}
BENCHMARK(BM_HeavyFrameFloor)->Unit(benchmark::kMicrosecond);

// A static scene stepped as the loop steps every frame: tasks, actions, scheduler,
// drawing (sprites, a tinted one, a turned one, a colour quad), the pool drain.
void BM_IdleFrame(benchmark::State& state) {
    HeavyScene h = buildHeavyScene();
    // Children 0 and 1 are the full-page pictures, so 3 and 4 are the second and third small
    // sprites; both come from placed(), which makes the cast valid.
    Sprite* tinted = h.scene->children().size() > 3 ? static_cast<Sprite*>(h.scene->children()[3]) : nullptr;
    if (tinted) {
        tinted->setColor({200, 120, 40});
        tinted->setOpacity(150);
    }
    if (h.scene->children().size() > 4) h.scene->children()[4]->setRotation(30);
    for (int i = 0; i < 3; ++i) Director::instance().mainLoop(1.0 / 60);  // first-use caches warm up
    const uint64_t before = bench::allocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        Director::instance().mainLoop(1.0 / 60);
        ++frames;
    }
    const uint64_t allocations = bench::allocationCount() - before;
    // An average, so a rare allocation shows as a fraction: 5 in 1000 frames give 0.005.
    state.counters["allocs_per_frame"] = frames ? double(allocations) / double(frames) : 0.0;
    h.holder.reset();
    Director::reset();
    TextureCache::purge();
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
