// A steady wound-care frame at 640 x 960: the glass open, the cotton in hand, a golden
// burst at its peak. One frame is the whole loop: actions and schedules, the cut-out
// texture redrawn from its outside list, the mask punched into it and into the frame, the
// composite, the particles. Beside it the floor: the same pixels composited straight with
// pixman, each picture already at its place and size, no engine in between. Goal: within
// 1.3 times the floor, and no heap allocation in a steady frame.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "shell/GameGlobals.h"
#include "treatment/Phase1_View.h"
#include "engine/app/Director.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/PixmanRenderer.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/SpriteFrameCache.h"

namespace {

using namespace tw;

constexpr int kFrameW = 640, kFrameH = 960;

// Passes every call on; while `recording`, also keeps what a frame asked for, in order.
class RecordingRenderer : public Renderer {
public:
    struct Op {
        enum Kind { Draw, Push, Pop, Clear } kind;
        Quad quad;
        Color4F color;
    };
    explicit RecordingRenderer(std::unique_ptr<PixmanRenderer> inner) : inner_(std::move(inner)) {}
    PixmanRenderer& inner() { return *inner_; }

    void beginFrame() override { inner_->beginFrame(); }
    void endFrame() override { inner_->endFrame(); }
    void drawQuad(const Quad& q) override {
        if (recording) ops.push_back({Op::Draw, q, {}});
        inner_->drawQuad(q);
    }
    void drawQuads(const Quad* quads, size_t count) override {
        if (recording)
            for (size_t i = 0; i < count; ++i) ops.push_back({Op::Draw, quads[i], {}});
        inner_->drawQuads(quads, count);
    }
    void pushTarget(RenderTarget* t) override {
        if (recording) ops.push_back({Op::Push, {}, {}});
        inner_->pushTarget(t);
    }
    void popTarget() override {
        if (recording) ops.push_back({Op::Pop, {}, {}});
        inner_->popTarget();
    }
    void clear(Color4F c) override {
        if (recording) ops.push_back({Op::Clear, {}, c});
        inner_->clear(c);
    }
    void setColorMask(bool r, bool g, bool b, bool a) override { inner_->setColorMask(r, g, b, a); }
    bool saveFrame(const std::string& path) override { return inner_->saveFrame(path); }
    void drawTriangles(const TriangleMesh& m) override { inner_->drawTriangles(m); }

    bool recording = false;
    std::vector<Op> ops;

private:
    std::unique_ptr<PixmanRenderer> inner_;
};

void touch(TouchPhase phase, float x, float y) {
    Director::instance().touchDispatcher().handleTouchesInPoints(phase, {1}, {{x * 320 / 768, y * 480 / 1024}});
}
void frames(int n) {
    for (int i = 0; i < n; ++i) Director::instance().mainLoop(1.0 / 60);
}

// Phase 1 with the glass open over the dirt, the cotton held still inside it and the
// golden stars bursting without end.
Phase1_View* steadyPhase1() {
    setLogEcho(false);
    Director::reset();
    TextureCache::purge();
    SpriteFrameCache::purge();
    FileUtils::instance().setAssetRoot(TW_ASSET_DIR);
    resetGameGlobals();
    Director::instance().setFrameSize({kFrameW, kFrameH});
    Director::instance().setRenderer(std::make_unique<RecordingRenderer>(std::make_unique<PixmanRenderer>()));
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
    // The cotton, held inside the glass.
    touch(TouchPhase::Began, 384, 150);
    frames(1);
    touch(TouchPhase::Moved, 420, 560);
    frames(1);
    view->golden_particle();
    view->star_particle->setDuration(-1);
    frames(240);
    AutoreleasePool::instance().drain();
    return view;
}

RecordingRenderer& recorder() { return *static_cast<RecordingRenderer*>(Director::instance().renderer()); }

void BM_Phase1Frame(benchmark::State& state) {
    Phase1_View* view = steadyPhase1();
    const uint64_t before = bench::allocationCount();
    for (auto _ : state) {
        Director::instance().mainLoop(1.0 / 60);
        benchmark::DoNotOptimize(pixman_image_get_data(recorder().inner().frameImage()));
    }
    state.counters["allocs_per_frame"] = double(bench::allocationCount() - before) / double(state.iterations());
    state.counters["tool_state"] = view->tool_state;
    state.counters["particles"] = view->star_particle->particleCount();
    Director::reset();
    TextureCache::purge();
    SpriteFrameCache::purge();
}
BENCHMARK(BM_Phase1Frame)->Unit(benchmark::kMicrosecond);

// One picture of the floor: a drawn quad's own pixels (tinted, faded, scaled, turned) cut
// to where they land, and how they meet what is under them.
struct Piece {
    pixman_image_t* image = nullptr;  // null: the cut-out texture itself
    pixman_op_t op = PIXMAN_OP_OVER;
    int x = 0, y = 0, w = 0, h = 0;
    bool toTexture = false;
    bool clear = false;
    pixman_color_t color{};
};

pixman_op_t opFor(BlendFunc b) {
    if (b == BlendFunc{gl::ZERO, gl::ONE_MINUS_SRC_ALPHA}) return PIXMAN_OP_OUT_REVERSE;
    if (b.dst == gl::ONE) return PIXMAN_OP_ADD;
    return PIXMAN_OP_OVER;
}

// Draws `q` alone over transparent pixels and keeps the smallest rectangle holding them.
bool cutOut(PixmanRenderer& r, RenderTarget& scratch, Quad q, Piece& piece) {
    q.blend = {gl::ONE, gl::ONE_MINUS_SRC_ALPHA};
    r.pushTarget(&scratch);
    r.clear({0, 0, 0, 0});
    r.drawQuad(q);
    r.popTarget();
    int x0 = kFrameW, y0 = kFrameH, x1 = 0, y1 = 0;
    for (int y = 0; y < kFrameH; ++y)
        for (int x = 0; x < kFrameW; ++x)
            if (scratch.pixel(x, y)) {
                x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
                y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
            }
    if (x0 >= x1) return false;
    piece.x = x0, piece.y = y0, piece.w = x1 - x0, piece.h = y1 - y0;
    piece.image = pixman_image_create_bits(PIXMAN_a8r8g8b8, piece.w, piece.h, nullptr, piece.w * 4);
    pixman_image_composite32(PIXMAN_OP_SRC, scratch.image(), nullptr, piece.image, x0, y0, 0, 0, 0, 0, piece.w, piece.h);
    return true;
}

void BM_Phase1FrameFloor(benchmark::State& state) {
    Phase1_View* view = steadyPhase1();
    RecordingRenderer& rec = recorder();
    rec.ops.clear();
    rec.recording = true;
    Director::instance().mainLoop(1.0 / 60);
    rec.recording = false;

    const Texture* cutTexture = view->view_texture->texture();
    PixmanRenderer alone;
    alone.beginFrame();
    RenderTarget scratch(kFrameW, kFrameH, 2.0f, {});
    std::vector<Piece> pieces;
    bool inTexture = false;
    for (const auto& op : rec.ops) {
        Piece p;
        p.toTexture = inTexture;
        switch (op.kind) {
            case RecordingRenderer::Op::Push: inTexture = true; continue;
            case RecordingRenderer::Op::Pop: inTexture = false; continue;
            case RecordingRenderer::Op::Clear: {
                p.clear = true;
                const auto c = [](float v) { return static_cast<uint16_t>(std::clamp(v, 0.0f, 1.0f) * 0xffff); };
                p.color = {c(op.color.r * op.color.a), c(op.color.g * op.color.a), c(op.color.b * op.color.a), c(op.color.a)};
                pieces.push_back(p);
                continue;
            }
            case RecordingRenderer::Op::Draw:
                p.op = opFor(op.quad.blend);
                if (op.quad.texture == cutTexture) {
                    p.w = kFrameW, p.h = kFrameH;
                    pieces.push_back(p);
                } else if (cutOut(alone, scratch, op.quad, p)) {
                    pieces.push_back(p);
                }
                continue;
        }
    }
    alone.endFrame();

    pixman_image_t* frame = pixman_image_create_bits(PIXMAN_a8r8g8b8, kFrameW, kFrameH, nullptr, kFrameW * 4);
    pixman_image_t* texture = pixman_image_create_bits(PIXMAN_a8r8g8b8, kFrameW, kFrameH, nullptr, kFrameW * 4);
    const pixman_color_t black{0, 0, 0, 0xffff};
    const pixman_box32_t all{0, 0, kFrameW, kFrameH};
    for (auto _ : state) {
        pixman_image_fill_boxes(PIXMAN_OP_SRC, frame, &black, 1, &all);
        for (const Piece& p : pieces) {
            pixman_image_t* dst = p.toTexture ? texture : frame;
            if (p.clear)
                pixman_image_fill_boxes(PIXMAN_OP_SRC, dst, &p.color, 1, &all);
            else
                pixman_image_composite32(p.op, p.image ? p.image : texture, nullptr, dst, 0, 0, 0, 0, p.x, p.y, p.w, p.h);
        }
        benchmark::DoNotOptimize(pixman_image_get_data(frame));
    }
    state.counters["pictures"] = static_cast<double>(pieces.size());
    for (Piece& p : pieces)
        if (p.image) pixman_image_unref(p.image);
    pixman_image_unref(frame);
    pixman_image_unref(texture);
    Director::reset();
    TextureCache::purge();
    SpriteFrameCache::purge();
}
BENCHMARK(BM_Phase1FrameFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

