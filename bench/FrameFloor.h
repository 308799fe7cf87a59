#pragma once
// What a frame costs and what it would cost at the least.
//
// RecordingRenderer passes every call on to the software renderer and, while asked to,
// keeps what one frame asked for. FrameFloor turns such a record into the cheapest honest
// way to make the same visible pixels with pixman: every picture made beforehand at its
// place and size (tinted, faded, scaled, turned), then composited once per frame only
// where it shows (its box less what later opaque pictures cover), by SRC where it is
// opaque and by its own operator elsewhere. A cut-out view (a texture of the outside
// scene punched by a mask and laid over a magnified scene) is made where it shows: the
// outside pictures straight onto the frame outside the punched box, and a scratch the size
// of that box (the outside in it, the punch) composited once.
//
// FrameMeter and the *Frames helpers give every frame benchmark the same counters:
// frame_w, frame_h (read from the image drawn into), pixels_covered (per frame, each
// composite clipped to its target), covered_per_frame_pixel, allocs_per_frame and
// ns_per_pixel (wall time per frame over frame pixels).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/ViewFit.h"
#include "engine/render/PixmanRenderer.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"

namespace bench {

// Frames a game-screen benchmark times in each repetition. Fixed, so that the screen is
// set up (hundreds of game frames) once a repetition rather than again for every guess
// at an iteration count; 300 frames are five simulated seconds, a whole blink of the
// patient's face, so every repetition counts the same frames.
constexpr int kSteadyFrames = 300;
constexpr int kTallFrames = 120;

class RecordingRenderer : public tw::Renderer {
public:
    struct Op {
        enum Kind { Draw, Mesh, Push, Pop, Clear } kind;
        tw::Quad quad;
        tw::Color4F color;
        bool clipped = false;    // drawn under the window clip
        bool allChannels = true;  // no colour channel masked off
        // Push: the target and its shape then.
        const tw::RenderTarget* target = nullptr;
        int targetW = 0, targetH = 0;
        float targetScale = 1;
        tw::Vec2 targetOffset;
        // Mesh: its own copy of what the call pointed at.
        tw::TriangleMesh mesh;
        std::vector<tw::MeshVertex> vertices;
        std::vector<uint8_t> triangleOpacity;
    };
    explicit RecordingRenderer(std::unique_ptr<tw::PixmanRenderer> inner) : inner_(std::move(inner)) {}
    tw::PixmanRenderer& inner() { return *inner_; }

    void setViewport(const tw::ViewFit& fit) override { inner_->setViewport(fit); }
    void beginFrame() override { inner_->beginFrame(); }
    void endFrame() override { inner_->endFrame(); }
    void drawQuad(const tw::Quad& q) override;
    void drawQuads(const tw::Quad* quads, size_t count) override;
    void pushTarget(tw::RenderTarget* t) override;
    void popTarget() override;
    void clear(tw::Color4F c) override;
    void setColorMask(bool r, bool g, bool b, bool a) override;
    bool saveFrame(const std::string& path) override { return inner_->saveFrame(path); }
    void drawTriangles(const tw::TriangleMesh& m) override;

    bool recording = false;
    std::vector<Op> ops;

private:
    void windowClipChanged() override { inner_->setWindowClip(windowClip()); }
    void clipBoxChanged() override { inner_->setClipBox(clipBox()); }
    std::unique_ptr<tw::PixmanRenderer> inner_;
    bool allChannels_ = true;
};

// How far a floor's frame is from the engine's: pixels that differ, and the largest
// difference in any channel.
struct FloorDiff {
    uint64_t pixels = 0;
    int largest = 0;
};

class FrameFloor {
public:
    // `ops` as recorded for one frame drawn with `fit`; draws of `cutTexture` (null: none)
    // show the cut-out view made from what was drawn into that texture. With `only`, what
    // was drawn into that target instead of the frame, onto its pixels as `before` held
    // them (a painting: each draw adds to what is there).
    FrameFloor(const std::vector<RecordingRenderer::Op>& ops, const tw::Texture* cutTexture, const tw::ViewFit& fit,
               const tw::RenderTarget* only = nullptr, pixman_image_t* before = nullptr);
    ~FrameFloor();
    FrameFloor(const FrameFloor&) = delete;
    FrameFloor& operator=(const FrameFloor&) = delete;

    // One frame.
    void draw();
    pixman_image_t* frame() const { return frame_; }
    // Per frame: the composites made and the pixels they write.
    uint64_t composites() const { return composites_; }
    uint64_t pixelsCovered() const { return pixelsCovered_; }
    // Pictures that show, of those the frame drew.
    size_t picturesShown() const { return shown_; }
    size_t picturesDrawn() const { return drawn_; }
    // Draws it could not make as the engine does (other blend pairs, masked channels):
    // its frame then differs and floor_diff_pixels says by how much.
    size_t unmodelled() const { return unmodelled_; }
    // After draw(): against the engine's frame of the same record.
    FloorDiff compare(pixman_image_t* engineFrame) const;
    FloorDiff diff;  // set by floorOfNextFrame

private:
    struct Picture;
    struct Step;
    struct Layer;
    void plan(Layer& layer, std::vector<Picture>& pictures);
    std::vector<Step> steps_;
    std::vector<pixman_image_t*> owned_;
    pixman_image_t* frame_ = nullptr;
    pixman_image_t* scratch_ = nullptr;
    uint64_t composites_ = 0, pixelsCovered_ = 0;
    size_t shown_ = 0, drawn_ = 0, unmodelled_ = 0;
};

// Records the frame `frame` draws (one call of the main loop, say) and makes its floor,
// compared once with the engine's frame.
std::unique_ptr<FrameFloor> floorOfNextFrame(RecordingRenderer& recorder, const tw::Texture* cutTexture,
                                             const std::function<void()>& frame, const tw::RenderTarget* only = nullptr);

// The software renderer behind the director's renderer, if it has one.
tw::PixmanRenderer* softwareRenderer();

// Counts a benchmark's frames: started just before the timed loop, reported after it.
class FrameMeter {
public:
    // `target`: the image the frames draw into (null: the software renderer's frame).
    explicit FrameMeter(tw::PixmanRenderer* renderer, pixman_image_t* target = nullptr);
    void start();
    void report(benchmark::State& state, bool perPixel = true) const;

private:
    tw::PixmanRenderer* renderer_;
    pixman_image_t* target_;
    uint64_t allocations_ = 0;
    std::chrono::steady_clock::time_point started_;
};

// The timed loop of an engine frame benchmark, `frame` once an iteration, with the counters.
void engineFrames(benchmark::State& state, const std::function<void()>& frame);
// The timed loop of a floor, with the same counters and how it compares with the engine.
void floorFrames(benchmark::State& state, FrameFloor& floor);

// With TW_BENCH_SHOTS naming a folder, writes the last frame a frame benchmark drew there
// as <benchmark>.png (the reporter calls it as each benchmark is reported).
void writeKeptShot(const std::string& benchmark);

// Frame size and per-pixel counters for a target drawn `iterations` times since `started`.
void frameCounters(benchmark::State& state, pixman_image_t* target, uint64_t pixelsCovered,
                   std::chrono::steady_clock::time_point started, bool perPixel = true);

}  // namespace bench
