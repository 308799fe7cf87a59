#pragma once
// The floor of a scene's frame: what the frame drew, as plain pixman composites of
// pictures already cut to their place and size (tinted, faded, scaled and turned in
// advance), no engine in between. A frame is recorded through RecordingRenderer, then
// FrameFloor turns its draws into pieces and composites them, frame after frame.
#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/PixmanRenderer.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"

namespace bench {

// Passes every call on; while `recording`, also keeps what a frame asked for, in order.
class RecordingRenderer : public tw::Renderer {
public:
    struct Op {
        enum Kind { Draw, Push, Pop, Clear } kind;
        tw::Quad quad;
        tw::Color4F color;
        bool clipped = false;  // drawn under the window clip
    };
    explicit RecordingRenderer(std::unique_ptr<tw::PixmanRenderer> inner) : inner_(std::move(inner)) {}
    tw::PixmanRenderer& inner() { return *inner_; }

    // The frame's size and mapping reach the backend that draws it.
    void setViewport(const tw::ViewFit& fit) override { inner_->setViewport(fit); }
    void beginFrame() override { inner_->beginFrame(); }
    void endFrame() override { inner_->endFrame(); }
    void drawQuad(const tw::Quad& q) override {
        if (recording) ops.push_back({Op::Draw, q, {}, windowClip()});
        inner_->drawQuad(q);
    }
    void drawQuads(const tw::Quad* quads, size_t count) override {
        if (recording)
            for (size_t i = 0; i < count; ++i) ops.push_back({Op::Draw, quads[i], {}, windowClip()});
        inner_->drawQuads(quads, count);
    }
    void pushTarget(tw::RenderTarget* t) override {
        if (recording) ops.push_back({Op::Push, {}, {}});
        inner_->pushTarget(t);
    }
    void popTarget() override {
        if (recording) ops.push_back({Op::Pop, {}, {}});
        inner_->popTarget();
    }
    void clear(tw::Color4F c) override {
        if (recording) ops.push_back({Op::Clear, {}, c});
        inner_->clear(c);
    }
    void setColorMask(bool r, bool g, bool b, bool a) override { inner_->setColorMask(r, g, b, a); }
    bool saveFrame(const std::string& path) override { return inner_->saveFrame(path); }
    void drawTriangles(const tw::TriangleMesh& m) override { inner_->drawTriangles(m); }

    bool recording = false;
    std::vector<Op> ops;

private:
    void windowClipChanged() override { inner_->setWindowClip(windowClip()); }
    void clipBoxChanged() override { inner_->setClipBox(clipBox()); }
    std::unique_ptr<tw::PixmanRenderer> inner_;
};

class FrameFloor {
public:
    // `ops` as recorded for one frame of w x h pixels; draws of `cutTexture` (the scene's
    // render texture, one level of it, covering the frame) show the floor's own copy of
    // it. Each piece is cut to what of it shows: the window's part, for a draw the
    // window clip held to.
    FrameFloor(const std::vector<RecordingRenderer::Op>& ops, const tw::Texture* cutTexture, int w, int h) : w_(w), h_(h) {
        tw::ViewFit fit;
        fit.frame = {static_cast<float>(w), static_cast<float>(h)};
        fit.refit();
        tw::PixmanRenderer alone;
        alone.setViewport(fit);
        alone.beginFrame();
        tw::RenderTarget scratch(w, h, fit.scale, fit.offset);
        bool inTexture = false;
        for (const auto& op : ops) {
            Piece p;
            p.toTexture = inTexture;
            switch (op.kind) {
                case RecordingRenderer::Op::Push: inTexture = true; continue;
                case RecordingRenderer::Op::Pop: inTexture = false; continue;
                case RecordingRenderer::Op::Clear: {
                    p.clear = true;
                    const auto c = [](float v) { return static_cast<uint16_t>(std::clamp(v, 0.0f, 1.0f) * 0xffff); };
                    p.color = {c(op.color.r * op.color.a), c(op.color.g * op.color.a), c(op.color.b * op.color.a),
                               c(op.color.a)};
                    pieces_.push_back(p);
                    continue;
                }
                case RecordingRenderer::Op::Draw:
                    p.op = opFor(op.quad.blend);
                    if (op.quad.texture == cutTexture) {
                        p.w = w, p.h = h;
                        pieces_.push_back(p);
                    } else if (cutOut(alone, scratch, op.quad, op.clipped, p)) {
                        pieces_.push_back(p);
                    }
                    continue;
            }
        }
        alone.endFrame();
        frame_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, nullptr, w * 4);
        texture_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, nullptr, w * 4);
    }
    ~FrameFloor() {
        for (Piece& p : pieces_)
            if (p.image) pixman_image_unref(p.image);
        pixman_image_unref(frame_);
        pixman_image_unref(texture_);
    }
    FrameFloor(const FrameFloor&) = delete;
    FrameFloor& operator=(const FrameFloor&) = delete;

    // One frame of the floor.
    void draw() {
        const pixman_color_t black{0, 0, 0, 0xffff};
        const pixman_box32_t all{0, 0, w_, h_};
        pixman_image_fill_boxes(PIXMAN_OP_SRC, frame_, &black, 1, &all);
        for (const Piece& p : pieces_) {
            pixman_image_t* dst = p.toTexture ? texture_ : frame_;
            if (p.clear)
                pixman_image_fill_boxes(PIXMAN_OP_SRC, dst, &p.color, 1, &all);
            else
                pixman_image_composite32(p.op, p.image ? p.image : texture_, nullptr, dst, 0, 0, 0, 0, p.x, p.y, p.w, p.h);
        }
    }
    size_t pictures() const { return pieces_.size(); }
    pixman_image_t* frame() const { return frame_; }

private:
    // A drawn quad's own pixels cut to where they land, and how they meet what is under them.
    struct Piece {
        pixman_image_t* image = nullptr;  // null: the cut-out texture itself
        pixman_op_t op = PIXMAN_OP_OVER;
        int x = 0, y = 0, w = 0, h = 0;
        bool toTexture = false;
        bool clear = false;
        pixman_color_t color{};
    };

    static pixman_op_t opFor(tw::BlendFunc b) {
        if (b == tw::BlendFunc{tw::gl::ZERO, tw::gl::ONE_MINUS_SRC_ALPHA}) return PIXMAN_OP_OUT_REVERSE;
        if (b.dst == tw::gl::ONE) return PIXMAN_OP_ADD;
        return PIXMAN_OP_OVER;
    }

    // Draws `q` alone over transparent pixels and keeps the smallest rectangle holding them.
    bool cutOut(tw::PixmanRenderer& r, tw::RenderTarget& scratch, tw::Quad q, bool clipped, Piece& piece) const {
        q.blend = {tw::gl::ONE, tw::gl::ONE_MINUS_SRC_ALPHA};
        r.pushTarget(&scratch);
        r.clear({0, 0, 0, 0});
        r.setWindowClip(clipped);
        r.drawQuad(q);
        r.setWindowClip(false);
        r.popTarget();
        int x0 = w_, y0 = h_, x1 = 0, y1 = 0;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                if (scratch.pixel(x, y)) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
                    y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
                }
        if (x0 >= x1) return false;
        piece.x = x0, piece.y = y0, piece.w = x1 - x0, piece.h = y1 - y0;
        piece.image = pixman_image_create_bits(PIXMAN_a8r8g8b8, piece.w, piece.h, nullptr, piece.w * 4);
        pixman_image_composite32(PIXMAN_OP_SRC, scratch.image(), nullptr, piece.image, x0, y0, 0, 0, 0, 0, piece.w,
                                 piece.h);
        // A piece with no transparent pixel covers what is under it: copied, not blended,
        // as the cheapest honest way to make the same pixels would.
        if (piece.op == PIXMAN_OP_OVER) {
            bool opaque = true;
            const auto* bits = reinterpret_cast<const uint32_t*>(pixman_image_get_data(piece.image));
            for (size_t i = 0, n = static_cast<size_t>(piece.w) * piece.h; i < n && opaque; ++i)
                opaque = (bits[i] >> 24) == 0xff;
            if (opaque) piece.op = PIXMAN_OP_SRC;
        }
        return true;
    }

    int w_, h_;
    std::vector<Piece> pieces_;
    pixman_image_t* frame_ = nullptr;
    pixman_image_t* texture_ = nullptr;
};

}  // namespace bench
