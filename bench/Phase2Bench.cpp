// The zoom-glass phase's frame at 640 x 960, open with the suction stream running and the
// zapper beam flickering, beside its floor: every composite that frame makes, replayed
// straight with pixman (a fill per clear; one plain copy per picture, already at its
// place, size and turn; one transformed composite per particle), no engine in between. Goal: the engine's whole frame (updates, the cut-out refresh,
// drawing, the pool drain) within 1.3 times the floor, without allocating.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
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
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"

namespace {

using namespace tw;

constexpr int kFrameW = 640, kFrameH = 960;

// The pixman renderer, noting what one frame asks of it.
class NotingRenderer : public PixmanRenderer {
public:
    struct Op {
        enum Kind { Clear, Draw } kind;
        bool onScreen;
        Color4F color;
        Quad quad;
        AffineTransform toPixels;
        bool batched;  // a particle: its size, turn and place change every frame
    };
    bool noting = false;
    std::vector<Op> ops;

    void drawQuad(const Quad& q) override {
        note(q, false);
        PixmanRenderer::drawQuad(q);
    }
    void drawQuads(const Quad* quads, size_t count) override {
        for (size_t i = 0; i < count; ++i) note(quads[i], true);
        // The batch may hand single quads back to drawQuad: noted once is enough.
        const bool was = noting;
        noting = false;
        PixmanRenderer::drawQuads(quads, count);
        noting = was;
    }
    void clear(Color4F c) override {
        if (noting) ops.push_back({Op::Clear, &currentTarget() == &frame(), c, {}, {}, false});
        PixmanRenderer::clear(c);
    }

private:
    void note(const Quad& q, bool batched) {
        if (noting)
            ops.push_back({Op::Draw, &currentTarget() == &frame(), {}, q, currentTarget().pointsToPixels(), batched});
    }
};

struct Xf {
    double a, b, c, d, tx, ty;
};
Xf of(const AffineTransform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }
// First `second`, then `first`.
Xf mul(const Xf& first, const Xf& second) {
    return {first.a * second.a + first.c * second.b,   first.b * second.a + first.d * second.b,
            first.a * second.c + first.c * second.d,   first.b * second.c + first.d * second.d,
            first.a * second.tx + first.c * second.ty + first.tx, first.b * second.tx + first.d * second.ty + first.ty};
}
Xf inverse(const Xf& m) {
    const double det = m.a * m.d - m.b * m.c;
    return {m.d / det, -m.b / det, -m.c / det, m.a / det, (m.c * m.ty - m.d * m.tx) / det,
            (m.b * m.tx - m.a * m.ty) / det};
}

// One composite of the floor.
struct FloorDraw {
    bool clear = false;
    bool onScreen = true;
    pixman_color_t fill{};
    pixman_op_t op = PIXMAN_OP_OVER;
    pixman_image_t* source = nullptr;  // its own view of the stored pixels (with its transform)
    pixman_image_t* mask = nullptr;    // tint and opacity, or null
    int srcX = 0, srcY = 0;            // plain copies
    int x0 = 0, y0 = 0, w = 0, h = 0;
};

pixman_op_t opOf(BlendFunc b) {
    if (b == BlendFunc{gl::ZERO, gl::ONE_MINUS_SRC_ALPHA}) return PIXMAN_OP_OUT_REVERSE;
    if (b.dst == gl::ONE) return PIXMAN_OP_ADD;
    return PIXMAN_OP_OVER;
}

// The floor's composite for one quad: one pixman call, a plain copy wherever the pixels
// can be had at their place beforehand.
bool floorDraw(const NotingRenderer::Op& op, FloorDraw& f, int targetW, int targetH) {
    const Quad& q = op.quad;
    if (!q.texture || !(q.size.width > 0) || !(q.size.height > 0) || q.opacity == 0) return false;
    const Texture& t = *q.texture;
    const Xf toPix = mul(of(op.toPixels), of(q.transform));
    double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
    for (auto [u, v] : {std::pair{0.0, 0.0}, {double(q.size.width), 0.0}, {0.0, double(q.size.height)},
                        {double(q.size.width), double(q.size.height)}}) {
        const double x = toPix.a * u + toPix.c * v + toPix.tx, y = toPix.b * u + toPix.d * v + toPix.ty;
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    f.x0 = std::max(0, int(std::floor(minX + 1e-3)));
    f.y0 = std::max(0, int(std::floor(minY + 1e-3)));
    const int x1 = std::min(targetW, int(std::ceil(maxX - 1e-3))), y1 = std::min(targetH, int(std::ceil(maxY - 1e-3)));
    if (f.x0 >= x1 || f.y0 >= y1) return false;
    f.w = x1 - f.x0, f.h = y1 - f.y0;

    // Local points (y up) to the texture's own pixels (y down), then to stored pixels.
    const Rect& s = q.source;
    const bool fx = q.flipX, fy = q.flipY != t.rowsFromBottom();
    const double kx = s.size.width / q.size.width, ky = s.size.height / q.size.height;
    const Xf local{fx ? -kx : kx, 0, 0, fy ? ky : -ky, s.origin.x + (fx ? s.size.width : 0.0),
                   s.origin.y + (fy ? 0.0 : s.size.height)};
    const Xf stored = mul(Xf{t.storageScale().x, 0, 0, t.storageScale().y, 0, 0}, local);
    const Xf pixToStored = mul(stored, inverse(toPix));

    pixman_image_t* bits = t.storedImage();
    f.source = pixman_image_create_bits(pixman_image_get_format(bits), pixman_image_get_width(bits),
                                        pixman_image_get_height(bits), pixman_image_get_data(bits),
                                        pixman_image_get_stride(bits));
    const bool plain = std::fabs(pixToStored.a - 1) < 1e-6 && std::fabs(pixToStored.d - 1) < 1e-6 &&
                       std::fabs(pixToStored.b) < 1e-6 && std::fabs(pixToStored.c) < 1e-6 &&
                       std::fabs(pixToStored.tx - std::round(pixToStored.tx)) < 1e-3 &&
                       std::fabs(pixToStored.ty - std::round(pixToStored.ty)) < 1e-3;
    if (plain) {
        f.srcX = int(std::lround(pixToStored.tx)) + f.x0;
        f.srcY = int(std::lround(pixToStored.ty)) + f.y0;
    } else {
        pixman_transform_t pt;
        pixman_transform_init_identity(&pt);
        const double m[6] = {pixToStored.a, pixToStored.c, pixToStored.tx, pixToStored.b, pixToStored.d, pixToStored.ty};
        pt.matrix[0][0] = pixman_double_to_fixed(m[0]);
        pt.matrix[0][1] = pixman_double_to_fixed(m[1]);
        pt.matrix[0][2] = pixman_double_to_fixed(m[2]);
        pt.matrix[1][0] = pixman_double_to_fixed(m[3]);
        pt.matrix[1][1] = pixman_double_to_fixed(m[4]);
        pt.matrix[1][2] = pixman_double_to_fixed(m[5]);
        pixman_image_set_transform(f.source, &pt);
        pixman_image_set_filter(f.source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        f.srcX = f.x0, f.srcY = f.y0;
    }
    // A picture that keeps its size and turn is taken already at its place: resampled once
    // here, copied plainly every frame. A particle is resampled by pixman every frame, as
    // it must be.
    if (!plain && !op.batched) {
        pixman_image_t* placed = pixman_image_create_bits(PIXMAN_a8r8g8b8, f.w, f.h, nullptr, f.w * 4);
        pixman_image_composite32(PIXMAN_OP_SRC, f.source, nullptr, placed, f.x0, f.y0, 0, 0, 0, 0, f.w, f.h);
        pixman_image_unref(f.source);
        f.source = placed;
        f.srcX = 0, f.srcY = 0;
    }
    if (q.opacity != 255 || q.color.r != 255 || q.color.g != 255 || q.color.b != 255) {
        const auto ch = [&](uint8_t c) { return uint16_t(c * q.opacity / 255 * 257); };
        const pixman_color_t tint{ch(q.color.r), ch(q.color.g), ch(q.color.b), uint16_t(q.opacity * 257)};
        f.mask = pixman_image_create_solid_fill(&tint);
        pixman_image_set_component_alpha(f.mask, true);
    }
    f.op = opOf(q.blend);
    f.onScreen = op.onScreen;
    return true;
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

// allocs_per_frame counts every frame, the patient's blink every five seconds included
// (it builds its animation afresh); steady_allocs counts the allocations of the frames
// around which the face stayed still.
void BM_Phase2Frame(benchmark::State& state) {
    Phase2_View* view = openPhase2(std::make_unique<PixmanRenderer>()).view;
    uint64_t allocations = 0, steady = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const int face = view->face_state;
        const uint64_t before = bench::allocationCount();
        Director::instance().mainLoop(1.0 / 60);
        const uint64_t n = bench::allocationCount() - before;
        allocations += n;
        if (face != 2 && view->face_state != 2) steady += n;
        ++frames;
    }
    state.counters["allocs_per_frame"] = frames ? double(allocations) / double(frames) : 0.0;
    state.counters["steady_allocs"] = double(steady);
    closePhase2();
}
BENCHMARK(BM_Phase2Frame)->Unit(benchmark::kMicrosecond);

void BM_Phase2FrameFloor(benchmark::State& state) {
    auto noting = std::make_unique<NotingRenderer>();
    NotingRenderer* renderer = noting.get();
    openPhase2(std::move(noting));
    renderer->noting = true;
    Director::instance().mainLoop(1.0 / 60);
    renderer->noting = false;

    pixman_image_t* frame = pixman_image_create_bits(PIXMAN_a8r8g8b8, kFrameW, kFrameH, nullptr, kFrameW * 4);
    pixman_image_t* texture = pixman_image_create_bits(PIXMAN_a8r8g8b8, kFrameW, kFrameH, nullptr, kFrameW * 4);
    // The quad that shows the cut-out texture reads the engine's copy of it: the same
    // pixels at the same cost.
    std::vector<FloorDraw> draws;
    int quads = 0;
    for (const NotingRenderer::Op& op : renderer->ops) {
        FloorDraw f;
        if (op.kind == NotingRenderer::Op::Clear) {
            f.clear = true;
            f.onScreen = op.onScreen;
            const auto ch = [&](float c) { return uint16_t(std::lround(c * op.color.a * 65535)); };
            f.fill = {ch(op.color.r), ch(op.color.g), ch(op.color.b), uint16_t(std::lround(op.color.a * 65535))};
            draws.push_back(f);
        } else if (floorDraw(op, f, kFrameW, kFrameH)) {
            draws.push_back(f);
            ++quads;
        }
    }
    const pixman_box32_t all{0, 0, kFrameW, kFrameH};
    for (auto _ : state) {
        for (const FloorDraw& f : draws) {
            pixman_image_t* dst = f.onScreen ? frame : texture;
            if (f.clear)
                pixman_image_fill_boxes(PIXMAN_OP_SRC, dst, &f.fill, 1, &all);
            else
                pixman_image_composite32(f.op, f.source, f.mask, dst, f.srcX, f.srcY, 0, 0, f.x0, f.y0, f.w, f.h);
        }
        benchmark::DoNotOptimize(pixman_image_get_data(frame));
    }
    state.counters["composites"] = quads;
    for (FloorDraw& f : draws) {
        if (f.source) pixman_image_unref(f.source);
        if (f.mask) pixman_image_unref(f.mask);
    }
    pixman_image_unref(frame);
    pixman_image_unref(texture);
    closePhase2();
}
BENCHMARK(BM_Phase2FrameFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
