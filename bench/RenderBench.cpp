// What a treatment-like frame costs the renderer at 640 x 960, beside its floor (the same
// visible pixels made the cheapest honest way, FrameFloor.h). Goal: the engine within
// 1.3 times the floor. And a static scene's frame, which must not allocate.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "FrameFloor.h"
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
// These shrink a 768 x 1024 page picture to 320 x 480 points, and since the two factors differ
// (about 0.417 and 0.469) a square picture comes out taller than wide: 144 x 144 becomes 60 x
// 67.5.
constexpr float kDesignX = 320.0f / 768, kDesignY = 480.0f / 1024;


// Everything a heavy frame draws, as the engine sees it and as the floor sees it.
struct HeavyScene {
    Scene* scene = nullptr;
    RefPtr<Node> holder;  // the nodes copied into the render texture
    RenderTexture* rt = nullptr;
    // Borrowed pointers: holder keeps these sprites and the mask alive, so they are good only
    // until leave() resets it.
    std::vector<Sprite*> rtSprites;
    Sprite* mask = nullptr;
};

// With the anchor at the corner, px and py place the picture's corner in points, not its centre.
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
    Director::reset();
    TextureCache::purge();
    Director::instance().setFrameSize({kFrameW, kFrameH});
    // recorder() casts the director's renderer to this type unchecked, so every benchmark here has
    // to be set up through this function.
    Director::instance().setRenderer(std::make_unique<bench::RecordingRenderer>(std::make_unique<PixmanRenderer>()));
    HeavyScene h;
    h.scene = Scene::create();
    Director::instance().runWithScene(h.scene);

    Texture* bg1 = Texture::createFromImage(picture(768, 1024, backdrop));
    Texture* bg2 = Texture::createFromImage(picture(768, 1024, foreground));
    Texture* small = Texture::createFromImage(picture(144, 144, blob));
    Texture* medium = Texture::createFromImage(picture(192, 192, blob));
    Texture* disc = Texture::createFromImage(picture(240, 240, blob));

    for (Texture* t : {bg1, bg2}) h.scene->addChild(placed(t, 0, 0));
    // Five columns 60 apart and four rows 110 apart: i = 7 is column 2, row 1, at (122, 130). Each
    // picture is 60 wide, so neighbours in a row touch.
    for (int i = 0; i < 20; ++i) {
        const float px = float((i % 5) * 60 + 2), py = float((i / 5) * 110 + 20);
        h.scene->addChild(placed(small, px, py));
    }
    // The holder has no parent, so this reference is what keeps it and its children past the drain
    // below. Being outside the scene, they are drawn only when visited explicitly.
    h.holder = RefPtr<Node>::retain(Node::create());
    for (int i = 0; i < 7; ++i) {
        const float px = float((i % 3) * 100 + 10), py = float((i / 3) * 140 + 30);
        Sprite* s = placed(medium, px, py);
        h.holder->addChild(s);
        h.rtSprites.push_back(s);
    }
    h.mask = placed(disc, 110, 190);
    // Source colour counts for nothing here; what is already there is multiplied by one minus the
    // mask's alpha. Where the mask is opaque the texture drops to zero, where it is clear nothing
    // changes.
    h.mask->setBlendFunc({gl::ZERO, gl::ONE_MINUS_SRC_ALPHA});
    h.holder->addChild(h.mask);

    h.rt = RenderTexture::create(320, 480);
    h.rt->setPosition(160, 240);
    h.scene->addChild(h.rt, 10);
    AutoreleasePool::instance().drain();
    return h;
}

// The texture is finished before drawScene() so that the scene shows this frame's version.
// Clearing to opaque black refills the hole punched last time, and the mask goes last because it
// would not cut sprites drawn after it.
void heavyEngineFrame(HeavyScene& h) {
    h.rt->beginWithClear(0, 0, 0, 1);
    for (Sprite* s : h.rtSprites) h.rt->visitNode(s);
    h.rt->visitNode(h.mask);
    h.rt->end();
    Director::instance().drawScene();
}

void leave(HeavyScene& h) {
    // Resetting the director does not reach the holder, so it is let go here, ahead of the texture
    // purge.
    h.holder.reset();
    Director::reset();
    TextureCache::purge();
}

bench::RecordingRenderer& recorder() { return *static_cast<bench::RecordingRenderer*>(Director::instance().renderer()); }

void BM_HeavyFrame(benchmark::State& state) {
    HeavyScene h = buildHeavyScene();
    // One untimed frame keeps first-use work out of the loop.
    heavyEngineFrame(h);
    bench::engineFrames(state, [&] { heavyEngineFrame(h); });
    leave(h);
}
BENCHMARK(BM_HeavyFrame)->Unit(benchmark::kMicrosecond);

void BM_HeavyFrameFloor(benchmark::State& state) {
    HeavyScene h = buildHeavyScene();
    heavyEngineFrame(h);
    // Naming the render texture makes the floor treat its draws as the cut-out view.
    auto floor = bench::floorOfNextFrame(recorder(), h.rt->texture(), [&] { heavyEngineFrame(h); });
    bench::floorFrames(state, *floor);
    floor.reset();
    leave(h);
}
BENCHMARK(BM_HeavyFrameFloor)->Unit(benchmark::kMicrosecond);

// A static scene stepped as the loop steps every frame: tasks, actions, scheduler,
// drawing (sprites, a tinted one, a turned one, a colour quad), the pool drain.
HeavyScene idleScene() {
    HeavyScene h = buildHeavyScene();
    // Children 0 and 1 are the backdrops, so 3 and 4 are the second and third small sprites; the
    // cast relies on that order.
    Sprite* tinted = h.scene->children().size() > 3 ? static_cast<Sprite*>(h.scene->children()[3]) : nullptr;
    if (tinted) {
        tinted->setColor({200, 120, 40});
        tinted->setOpacity(150);
    }
    if (h.scene->children().size() > 4) h.scene->children()[4]->setRotation(30);
    for (int i = 0; i < 3; ++i) Director::instance().mainLoop(1.0 / 60);  // first-use caches warm up
    return h;
}

void BM_IdleFrame(benchmark::State& state) {
    HeavyScene h = idleScene();
    bench::engineFrames(state, [] { Director::instance().mainLoop(1.0 / 60); });
    leave(h);
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

void BM_IdleFrameFloor(benchmark::State& state) {
    HeavyScene h = idleScene();
    // Null because these frames never refill the render texture, so there is no cut-out to model.
    auto floor = bench::floorOfNextFrame(recorder(), nullptr, [] { Director::instance().mainLoop(1.0 / 60); });
    bench::floorFrames(state, *floor);
    floor.reset();
    leave(h);
}
BENCHMARK(BM_IdleFrameFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
