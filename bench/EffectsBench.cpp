// What the effects cost at 640 x 960. A transition frame of each kind, halfway through,
// beside a plain frame that draws the same two scenes one over the other, the two taken
// in turn in one loop (goal: no more than twice as long; the factor of the medians is
// printed as x_plain); and the kinds that keep a picture of a scene, with that scene
// moving. And a 500-particle system updated and drawn for one frame, beside its floor
// (the same stars as pictures of their own added straight onto the frame), the same
// system updated and batched without pixels, and the same system at the most particles
// a file may ask for.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "BenchPictures.h"
#include "engine/app/Director.h"
#include "engine/app/transitions/TransitionKinds.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/PixmanRenderer.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/RowBands.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

using namespace tw;
using bench::argb;
using bench::backdrop;
using bench::blob;
using bench::foreground;
using bench::picture;


void freshDirector() {
    setLogEcho(false);
    Director::reset();
    TextureCache::purge();
    Director::instance().setFrameSize({640, 960});
    Director::instance().setRenderer(std::make_unique<PixmanRenderer>());
}

// A screen as the game builds one: a full-window picture and two dozen pictures with
// soft edges over it.
Scene* screen(unsigned seed) {
    Scene* s = Scene::create();
    // The game's design scale, per axis: pictures are stored so that this is a 1:1 copy.
    const float dx = 320.0f / 768, dy = 480.0f / 1024;
    Sprite* back = Sprite::createWithTexture(Texture::createFromImage(picture(768, 1024, backdrop)));
    back->setAnchorPoint({0, 0});
    back->setScaleX(dx), back->setScaleY(dy);
    s->addChild(back);
    Texture* soft = Texture::createFromImage(picture(160, 160, blob));
    for (unsigned i = 0; i < 24; ++i) {
        Sprite* b = Sprite::createWithTexture(soft);
        b->setScaleX(dx), b->setScaleY(dy);
        b->setPosition(static_cast<float>((i * 37 + seed * 11) % 300 + 10), static_cast<float>((i * 53 + seed * 7) % 460 + 10));
        s->addChild(b);
    }
    return s;
}

Renderer& renderer() { return *Director::instance().renderer(); }

// The screen a benchmark drew into, as the renderer holds it, and the pixels its
// composites touched a frame (counted since the last reset, over `frames` frames).
void frameCounters(benchmark::State& state, double frames = 1) {
    auto& r = static_cast<PixmanRenderer&>(renderer());
    pixman_image_t* frame = r.frameImage();
    state.counters["frame_w"] = pixman_image_get_width(frame);
    state.counters["frame_h"] = pixman_image_get_height(frame);
    state.counters["pixels_covered"] = frames > 0 ? double(r.drawStats().pixelsCovered) / frames : 0;
}
void resetCounts() { static_cast<PixmanRenderer&>(renderer()).resetDrawStats(); }

// Both scenes drawn plainly, the new one over the old.
struct PlainPair {
    RefPtr<Scene> a, b;
    PlainPair() : a(RefPtr<Scene>::retain(screen(1))), b(RefPtr<Scene>::retain(screen(2))) {}
    void draw() {
        renderer().beginFrame();
        a->visit(renderer(), AffineTransform::identity());
        b->visit(renderer(), AffineTransform::identity());
        renderer().endFrame();
    }
};

void BM_PlainFrameOfTwoScenes(benchmark::State& state) {
    freshDirector();
    {
        PlainPair pair;
        resetCounts();
        for (auto _ : state) {
            pair.draw();
            benchmark::DoNotOptimize(static_cast<PixmanRenderer&>(renderer()).frameImage());
        }
        frameCounters(state, double(state.iterations()));
    }
    Director::reset();
}
BENCHMARK(BM_PlainFrameOfTwoScenes)->Unit(benchmark::kMicrosecond);

// One transition frame `frames` into a one-second run, beside the plain pair. `live`:
// a picture of the incoming scene moves a little every frame, so that a kind that draws
// that scene into a picture of its own must draw it again each frame.
void transitionFrame(benchmark::State& state, int kind, int frames, bool live) {
    freshDirector();
    {
        // The plain pair is measured in the same loop, a frame of each in turn, so both
        // see the same moment of the machine and the factor does not hang on one sample.
        PlainPair plain;
        Director::instance().runWithScene(screen(1));
        Scene* incoming = screen(2);
        Node* mover = incoming->children().back();
        Director::instance().replaceScene(createTransition(kind, 1.0f, incoming));
        for (int i = 0; i < frames; ++i) Director::instance().mainLoop(1.0 / 60);
        std::vector<double> plainTimes, transitionTimes;
        float nudge = 1;
        for (auto _ : state) {
            if (live) {
                mover->setPosition(mover->position().x + nudge, mover->position().y);
                nudge = -nudge;
            }
            const auto t0 = std::chrono::steady_clock::now();
            plain.draw();
            benchmark::DoNotOptimize(static_cast<PixmanRenderer&>(renderer()).frameImage());
            const auto t1 = std::chrono::steady_clock::now();
            Director::instance().drawScene();
            benchmark::DoNotOptimize(static_cast<PixmanRenderer&>(renderer()).frameImage());
            const auto t2 = std::chrono::steady_clock::now();
            plainTimes.push_back(std::chrono::duration<double>(t1 - t0).count());
            transitionTimes.push_back(std::chrono::duration<double>(t2 - t1).count());
            state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
        }
        // Medians: a frame the scheduler interrupted says nothing about either path.
        auto median = [](std::vector<double>& v) {
            if (v.empty()) return 0.0;
            std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
            return v[v.size() / 2];
        };
        const double p = median(plainTimes), t = median(transitionTimes);
        state.SetLabel(transitionKindName(kind));
        state.counters["plain_us"] = p * 1e6;
        state.counters["transition_us"] = t * 1e6;
        state.counters["x_plain"] = p > 0 ? t / p : 0;
        // One more transition frame, counted alone.
        resetCounts();
        Director::instance().drawScene();
        frameCounters(state);
        AutoreleasePool::instance().drain();
    }
    Director::reset();
}

// Halfway, less a frame: the flips and spins are edge-on or gone at exactly half.
void BM_TransitionFrame(benchmark::State& state) { transitionFrame(state, static_cast<int>(state.range(0)), 28, false); }
BENCHMARK(BM_TransitionFrame)->DenseRange(0, kTransitionKindCount - 1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The kinds that draw a scene into a picture of their own, just past halfway (the flips
// show the incoming scene there) with that scene moving: every frame draws it again.
void BM_TransitionFrameLive(benchmark::State& state) { transitionFrame(state, static_cast<int>(state.range(0)), 32, true); }
BENCHMARK(BM_TransitionFrameLive)
    ->ArgName("kind")
    ->Arg(int(TransitionKind::Dissolve))
    ->Arg(int(TransitionKind::CardFlipDiagonal))
    ->Arg(int(TransitionKind::CardFlipLeftRight))
    ->Arg(int(TransitionKind::CardFlipUpDown))
    ->Arg(int(TransitionKind::WipeGeneric))
    ->Arg(int(TransitionKind::ZoomCardFlipDiagonal))
    ->Arg(int(TransitionKind::ZoomCardFlipLeftRight))
    ->Arg(int(TransitionKind::ZoomCardFlipUpDown))
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The golden star burst (Glodstar.plist, the burst the character screen throws): its
// numbers, texture size and design scaling, but 500 alive at once (the file has 60) and
// emitting without end. On screen a star is born 20 x 22 points (40 x 45 pixels) and
// shrinks to 3 x 4 (7 x 8 pixels) as it fades out, turning a full circle on the way.
uint32_t star(int x, int y, int w, int h) {
    const double dx = (x + 0.5 - w / 2.0) / (w / 2.0), dy = (y + 0.5 - h / 2.0) / (h / 2.0);
    const double r = std::hypot(dx, dy), edge = 0.4 + 0.5 * std::pow(std::fabs(std::cos(2.5 * std::atan2(dy, dx))), 3);
    const unsigned a = r < edge ? 255 : r < 1 ? unsigned(120 * (1 - r)) : 0;
    return argb(a, a, a, a);
}

// Takes the quads and draws nothing: what the particle system itself costs.
class QuadCounter : public Renderer {
public:
    size_t quads = 0;
    void beginFrame() override {}
    void endFrame() override {}
    void drawQuad(const Quad&) override { ++quads; }
    void drawQuads(const Quad*, size_t count) override { quads += count; }
    void pushTarget(RenderTarget*) override {}
    void popTarget() override {}
    void clear(Color4F) override {}
    void setColorMask(bool, bool, bool, bool) override {}
};

ParticleSystem* denseBurst(int count = 500) {
    Scene* s = Scene::create();
    Director::instance().runWithScene(s);
    ParticleDescription d;
    d.maxParticles = count;
    d.duration = -1;
    d.life = 1, d.lifeVariance = 0.3f;
    d.emissionRate = static_cast<float>(count);
    d.angle = 90, d.angleVariance = 180;
    d.speed = 260, d.speedVariance = 80;
    d.gravity = {0, -300};
    d.positionVariance = {20, 20};
    d.startSize = 48, d.startSizeVariance = 16, d.endSize = 8;
    d.startSpin = 0, d.endSpin = 360;
    d.startColor.value = {1, 0.839216f, 0.0392157f, 1}, d.startColor.variance = {0.12549f, 0.12549f, 0, 0.1f};
    d.endColor.value = {1, 0.717647f, 0.0117647f, 0};
    d.blend = {gl::SRC_ALPHA, gl::ONE};
    ParticleSystem* p = ParticleSystem::createWithDescription(d, "bench");
    p->setTexture(Texture::createFromImage(picture(64, 64, star)));
    p->setScaleX(320.0f / 768), p->setScaleY(480.0f / 1024);
    p->setPosition(160, 240);
    s->addChild(p);
    for (int i = 0; i < 150 && p->particleCount() < count; ++i) Director::instance().mainLoop(1.0 / 60);
    return p;
}

// Updated and drawn, pixels and all; with 0 to 3 helper threads filling the rows (the
// renderer takes as many as the machine has spare cores, three at most).
void BM_Particles500(benchmark::State& state) {
    RowBands& bands = RowBands::instance();
    const int helpers = bands.helpers();
    bands.setHelpers(static_cast<int>(state.range(0)));
    freshDirector();
    ParticleSystem* p = denseBurst();
    // The frame is cleared once: clearing 640 x 960 pixels is the frame's cost, not theirs.
    renderer().beginFrame();
    resetCounts();
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        p->update(1.0f / 60);
        p->visit(renderer(), AffineTransform::identity());
    }
    state.counters["allocs_per_frame"] = double(bench::allocationCount() - before) / double(state.iterations());
    renderer().endFrame();
    state.counters["particles"] = p->particleCount();
    frameCounters(state, double(state.iterations()));
    AutoreleasePool::instance().drain();
    Director::reset();
    bands.setHelpers(helpers);
}
BENCHMARK(BM_Particles500)->ArgName("helpers")->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

// Keeps the quads a frame asks for, drawing nothing.
class QuadKeeper : public QuadCounter {
public:
    std::vector<Quad> kept;
    void drawQuad(const Quad& q) override { kept.push_back(q); }
    void drawQuads(const Quad* q, size_t count) override { kept.insert(kept.end(), q, q + count); }
};

// The floor of BM_Particles500/helpers:0: the same stars as they stand in one frame of
// it, each already tinted, faded, scaled and turned into a picture of its own, cut to
// the pixels it touches and added onto the frame in one pixman composite (the stars add
// light, and "add" is pixman's cheapest way to do that). No engine, no filtering. A
// particle system cannot make a frame without moving its particles, so the floor also
// moves 500 of them by the plainest step there is (position, velocity, colour, size and
// spin, a few multiply-adds each on a bare array): a microsecond or two, the least any
// system owes.
void BM_Particles500Floor(benchmark::State& state) {
    freshDirector();
    ParticleSystem* p = denseBurst();
    p->update(1.0f / 60);
    QuadKeeper keeper;
    p->visit(keeper, AffineTransform::identity());
    auto& engine = static_cast<PixmanRenderer&>(renderer());
    pixman_image_t* frame = engine.frameImage();
    const int w = pixman_image_get_width(frame), h = pixman_image_get_height(frame);
    struct Piece {
        pixman_image_t* image;
        int x, y, w, h;
    };
    std::vector<Piece> pieces;
    {
        // Each star drawn alone over transparent pixels, as the engine draws it, and kept
        // where it is not transparent.
        const RenderTarget& screen = engine.frame();
        RenderTarget scratch(w, h, screen.scale(), screen.offset());
        engine.beginFrame();
        for (Quad q : keeper.kept) {
            engine.pushTarget(&scratch);
            engine.clear({0, 0, 0, 0});
            engine.drawQuad(q);
            engine.popTarget();
            int x0 = w, y0 = h, x1 = 0, y1 = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (scratch.pixel(x, y)) {
                        x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
                        y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
                    }
            if (x0 >= x1) continue;
            Piece piece{pixman_image_create_bits(PIXMAN_a8r8g8b8, x1 - x0, y1 - y0, nullptr, (x1 - x0) * 4), x0, y0,
                        x1 - x0, y1 - y0};
            pixman_image_composite32(PIXMAN_OP_SRC, scratch.image(), nullptr, piece.image, x0, y0, 0, 0, 0, 0, piece.w,
                                     piece.h);
            pieces.push_back(piece);
        }
        engine.endFrame();
    }
    struct Bare {
        float x, y, vx, vy, r, g, b, a, dr, dg, db, da, size, dsize, spin, dspin, life;
    };
    std::vector<Bare> bare;
    for (const ParticleSystem::Particle& q : p->particles())
        bare.push_back({q.pos.x, q.pos.y, q.velocity.x, q.velocity.y, q.color.r, q.color.g, q.color.b, q.color.a,
                        q.colorDelta.r, q.colorDelta.g, q.colorDelta.b, q.colorDelta.a, q.size, q.sizeDelta, q.spin,
                        q.spinDelta, q.timeToLive});
    const float dt = 1.0f / 60, gx = 0, gy = -300;
    engine.beginFrame();
    for (auto _ : state) {
        for (Bare& q : bare) {
            q.vx += gx * dt, q.vy += gy * dt;
            q.x += q.vx * dt, q.y += q.vy * dt;
            q.r += q.dr * dt, q.g += q.dg * dt, q.b += q.db * dt, q.a += q.da * dt;
            q.size += q.dsize * dt, q.spin += q.dspin * dt, q.life -= dt;
        }
        benchmark::DoNotOptimize(bare.data());
        for (const Piece& piece : pieces)
            pixman_image_composite32(PIXMAN_OP_ADD, piece.image, nullptr, frame, 0, 0, 0, 0, piece.x, piece.y, piece.w,
                                     piece.h);
        benchmark::ClobberMemory();
    }
    engine.endFrame();
    double covered = 0;
    for (const Piece& piece : pieces) covered += double(piece.w) * piece.h;
    frameCounters(state);
    state.counters["particles"] = double(pieces.size());
    state.counters["pixels_covered"] = covered;
    for (Piece& piece : pieces) pixman_image_unref(piece.image);
    AutoreleasePool::instance().drain();
    Director::reset();
}
BENCHMARK(BM_Particles500Floor)->ArgName("helpers")->Arg(0)->Unit(benchmark::kMicrosecond);

// The worst a particle file can ask for: the same big stars, as many as one system may
// hold, all alive at once; updated and drawn with no helper thread and with three (goal:
// within a 60 Hz frame on one core).
void BM_ParticlesAtLimit(benchmark::State& state) {
    RowBands& bands = RowBands::instance();
    const int helpers = bands.helpers();
    bands.setHelpers(static_cast<int>(state.range(0)));
    freshDirector();
    ParticleSystem* p = denseBurst(kParticleLimit);
    renderer().beginFrame();
    resetCounts();
    for (auto _ : state) {
        p->update(1.0f / 60);
        p->visit(renderer(), AffineTransform::identity());
    }
    renderer().endFrame();
    state.counters["particles"] = p->particleCount();
    state.counters["limit"] = kParticleLimit;
    frameCounters(state, double(state.iterations()));
    AutoreleasePool::instance().drain();
    Director::reset();
    bands.setHelpers(helpers);
}
BENCHMARK(BM_ParticlesAtLimit)->ArgName("helpers")->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

// The same burst updated and turned into its batch of quads, with no pixels filled.
void BM_Particles500Batching(benchmark::State& state) {
    freshDirector();
    ParticleSystem* p = denseBurst();
    QuadCounter counter;
    for (auto _ : state) {
        p->update(1.0f / 60);
        p->visit(counter, AffineTransform::identity());
    }
    state.counters["quads_per_frame"] = double(counter.quads) / double(state.iterations());
    AutoreleasePool::instance().drain();
    Director::reset();
}
BENCHMARK(BM_Particles500Batching)->Unit(benchmark::kMicrosecond);

// Each of the game's own bursts at its fullest, as the game shows it (design scale, the
// pack's textures): emission made endless so that it stays at its peak, then updated and
// drawn, frame after frame (the frame cleared once, as above).
const char* const kGameBursts[] = {"Glodstar.plist", "phase_don.plist", "Ice_particle1.plist", "tube_particle.plist",
                                   "GermBlastPart.plist"};

void BM_GameBurst(benchmark::State& state) {
    freshDirector();
    FileUtils::instance().setAssetRoot(TW_ASSET_DIR);
    Scene* s = Scene::create();
    Director::instance().runWithScene(s);
    ParticleSystem* p = ParticleSystem::create(kGameBursts[state.range(0)]);
    p->setDuration(-1);
    p->setScaleX(320.0f / 768), p->setScaleY(480.0f / 1024);
    p->setPosition(160, 240);
    s->addChild(p, 10);
    for (int i = 0; i < 240; ++i) Director::instance().mainLoop(1.0 / 60);
    renderer().beginFrame();
    resetCounts();
    for (auto _ : state) {
        p->update(1.0f / 60);
        p->visit(renderer(), AffineTransform::identity());
    }
    renderer().endFrame();
    state.SetLabel(kGameBursts[state.range(0)]);
    state.counters["particles"] = p->particleCount();
    frameCounters(state, double(state.iterations()));
    AutoreleasePool::instance().drain();
    Director::reset();
}
BENCHMARK(BM_GameBurst)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace
