// The same frames drawn by the software renderer (backend 0) and the GPU renderer
// (backend 1, OpenGL ES 2 on EGL's surfaceless platform), at 640 x 960: a treatment-like
// frame (two full-screen layers, twenty sprites, a render texture with a cut-out mask), a
// 500-particle burst, transitions halfway through, and the frame shown on a surface.
// A GPU frame is timed until the GPU has finished it (glFinish). Here the GPU is Mesa's
// llvmpipe, itself a CPU rasteriser: the figures show the path works and what it costs
// on a machine without a GPU, not a phone's speed.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "BenchPictures.h"
#include "FrameFloor.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/base/EngineRandom.h"
#include "engine/app/transitions/TransitionKinds.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Image.h"
#include "engine/render/PixmanRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/render/gles/EglContext.h"
#include "engine/render/gles/FramePresenter.h"
#include "engine/render/gles/GlesRenderer.h"
#include "engine/scene/ParticleSystem.h"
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


// A director at 640 x 960 drawing with the backend; false when the GPU one cannot run.
bool freshDirector(bool gles, benchmark::State& state) {
    setLogEcho(false);
    Director::reset();
    TextureCache::purge();
    seedEngineRandom(3);
    Director::instance().setFrameSize({640, 960});
    if (!gles) {
        Director::instance().setRenderer(std::make_unique<PixmanRenderer>());
        return true;
    }
    std::string why;
    auto context = EglContext::create(why);
    if (!context) {
        state.SkipWithError(("no OpenGL ES: " + why).c_str());
        return false;
    }
    Director::instance().setRenderer(std::make_unique<GlesRenderer>(std::move(context)));
    return true;
}

// Drawn and, on the GPU, finished.
void drawFrame(bool gles) {
    Director::instance().drawScene();
    if (gles) glFinish();
}

const char* backendName(bool gles) { return gles ? "gles" : "software"; }

// The timed loop with the frame counters: the software renderer counts what it covers;
// the GPU one says only its frame's size (the viewport it drew with) and the allocations.
void backendFrames(benchmark::State& state, bool gles, const std::function<void()>& frame) {
    if (!gles) {
        bench::engineFrames(state, frame);
        return;
    }
    const uint64_t allocations = bench::allocationCount();
    for (auto _ : state) frame();
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    state.counters["frame_w"] = viewport[2];
    state.counters["frame_h"] = viewport[3];
    state.counters["allocs_per_frame"] =
        double(bench::allocationCount() - allocations) / std::max<double>(1, double(state.iterations()));
}

Sprite* placed(Texture* t, float px, float py) {
    Sprite* s = Sprite::createWithTexture(t);
    s->setAnchorPoint({0, 0});
    s->setScaleX(320.0f / 768);
    s->setScaleY(480.0f / 1024);
    s->setPosition(px, py);
    return s;
}

void BM_BackendTreatmentFrame(benchmark::State& state) {
    const bool gles = state.range(0) == 1;
    if (!freshDirector(gles, state)) return;
    {
        Scene* scene = Scene::create();
        Director::instance().runWithScene(scene);
        Texture* bg1 = Texture::createFromImage(picture(768, 1024, backdrop));
        Texture* bg2 = Texture::createFromImage(picture(768, 1024, foreground));
        Texture* small = Texture::createFromImage(picture(144, 144, blob));
        Texture* medium = Texture::createFromImage(picture(192, 192, blob));
        Texture* disc = Texture::createFromImage(picture(240, 240, blob));
        scene->addChild(placed(bg1, 0, 0));
        scene->addChild(placed(bg2, 0, 0));
        for (int i = 0; i < 20; ++i) scene->addChild(placed(small, float((i % 5) * 60 + 2), float((i / 5) * 110 + 20)));
        RefPtr<Node> holder = RefPtr<Node>::retain(Node::create());
        std::vector<Sprite*> inside;
        for (int i = 0; i < 7; ++i) {
            Sprite* s = placed(medium, float((i % 3) * 100 + 10), float((i / 3) * 140 + 30));
            holder->addChild(s);
            inside.push_back(s);
        }
        Sprite* mask = placed(disc, 110, 190);
        mask->setBlendFunc({gl::ZERO, gl::ONE_MINUS_SRC_ALPHA});
        holder->addChild(mask);
        RenderTexture* rt = RenderTexture::create(320, 480);
        rt->setPosition(160, 240);
        scene->addChild(rt, 10);
        AutoreleasePool::instance().drain();
        backendFrames(state, gles, [&] {
            rt->beginWithClear(0, 0, 0, 1);
            for (Sprite* s : inside) rt->visitNode(s);
            rt->visitNode(mask);
            rt->end();
            drawFrame(gles);
        });
        state.SetLabel(backendName(gles));
    }
    Director::reset();
    TextureCache::purge();
}
BENCHMARK(BM_BackendTreatmentFrame)->ArgName("gles")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_BackendParticles500(benchmark::State& state) {
    const bool gles = state.range(0) == 1;
    if (!freshDirector(gles, state)) return;
    {
        Scene* s = Scene::create();
        Director::instance().runWithScene(s);
        ParticleDescription d;
        d.maxParticles = 500, d.duration = -1, d.life = 1, d.lifeVariance = 0.3f, d.emissionRate = 500;
        d.angle = 90, d.angleVariance = 180, d.speed = 260, d.speedVariance = 80, d.gravity = {0, -300};
        d.positionVariance = {20, 20};
        d.startSize = 48, d.startSizeVariance = 16, d.endSize = 8, d.endSpin = 360;
        d.startColor.value = {1, 0.84f, 0.04f, 1}, d.startColor.variance = {0.12f, 0.12f, 0, 0.1f};
        d.endColor.value = {1, 0.72f, 0.01f, 0};
        d.blend = {gl::SRC_ALPHA, gl::ONE};
        ParticleSystem* p = ParticleSystem::createWithDescription(d, "bench");
        p->setTexture(Texture::createFromImage(picture(64, 64, blob)));
        p->setScaleX(320.0f / 768), p->setScaleY(480.0f / 1024);
        p->setPosition(160, 240);
        s->addChild(p);
        for (int i = 0; i < 150 && p->particleCount() < 500; ++i) Director::instance().mainLoop(1.0 / 60);
        backendFrames(state, gles, [&] {
            p->update(1.0f / 60);
            drawFrame(gles);
        });
        state.counters["particles"] = p->particleCount();
        state.SetLabel(backendName(gles));
        AutoreleasePool::instance().drain();
    }
    Director::reset();
    TextureCache::purge();
}
BENCHMARK(BM_BackendParticles500)->ArgName("gles")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

Scene* screen(int which) {
    Scene* s = Scene::create();
    Sprite* bg = placed(Texture::createFromImage(picture(768, 1024, which == 1 ? backdrop : foreground)), 0, 0);
    s->addChild(bg);
    return s;
}

// A transition halfway through, by its name in the kinds' table.
void BM_BackendTransition(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const bool gles = state.range(1) == 1;
    if (!freshDirector(gles, state)) return;
    {
        Director::instance().runWithScene(screen(1));
        Director::instance().replaceScene(createTransition(kind, 1.0f, screen(2)));
        for (int i = 0; i < 28; ++i) Director::instance().mainLoop(1.0 / 60);
        backendFrames(state, gles, [&] { drawFrame(gles); });
        state.SetLabel(std::string(transitionKindName(kind)) + " " + backendName(gles));
        AutoreleasePool::instance().drain();
    }
    Director::reset();
    TextureCache::purge();
}
void transitionArgs(benchmark::internal::Benchmark* b) {
    for (int kind = 0; kind < kTransitionKindCount; ++kind) {
        const std::string name = transitionKindName(kind);
        // One of each family: a dissolve, a flip, a tile wave, a page curl, a radial wipe.
        if (name == "fade" || name == "card_flip_left_right" || name == "tile_wave_to_bottom_left" ||
            name == "page_curl" || name == "clock_wipe_clockwise" || name == "tiles_random_off")
            for (int gles : {0, 1}) b->Args({kind, gles});
    }
}
BENCHMARK(BM_BackendTransition)->Apply(transitionArgs)->Unit(benchmark::kMicrosecond);

// The frame shown on a 640 x 960 surface as the Android host shows it: the software
// frame goes up as a texture first, the GPU renderer's is one already.
void BM_BackendPresent(benchmark::State& state) {
    const bool gles = state.range(0) == 1;
    std::string why;
    auto surface = EglContext::create(why, 640, 960);
    if (!surface) {
        state.SkipWithError(("no OpenGL ES: " + why).c_str());
        return;
    }
    setLogEcho(false);
    Director::reset();
    TextureCache::purge();
    Director::instance().setFrameSize({640, 960});
    if (gles)
        Director::instance().setRenderer(std::make_unique<GlesRenderer>());
    else
        Director::instance().setRenderer(std::make_unique<PixmanRenderer>());
    {
        Director::instance().runWithScene(screen(1));
        Director::instance().drawScene();
        FramePresenter presenter;
        backendFrames(state, gles, [&] {
            presenter.present(*Director::instance().renderer(), 0, 640, 960);
            glFinish();
        });
        state.SetLabel(backendName(gles));
        AutoreleasePool::instance().drain();
        Director::reset();
    }
    TextureCache::purge();
}
BENCHMARK(BM_BackendPresent)->ArgName("gles")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
