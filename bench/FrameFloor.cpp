/*
 * Records the draw calls of one frame, then works out a cheap list of pixman fills and composites
 * that rebuilds its picture, so a benchmark can time the engine against that list. The recorder
 * notes each call and forwards it to the real renderer. The FrameFloor constructor redraws the
 * recorded calls one by one into separate images, and plan() drops what later opaque pixels hide.
 * draw() replays the resulting steps, and compare() counts how far the result is from the engine's
 * frame. The rest turns timings, allocations and pixel counts into benchmark counters.
 */
#include "FrameFloor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "AllocationCounter.h"
#include "engine/app/Director.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"

namespace bench {

using namespace tw;

// ---- the recorder -------------------------------------------------------------------

void RecordingRenderer::drawQuad(const Quad& q) {
    // The clip and the colour mask are renderer state, not part of the quad, so their values at
    // the time of the call are stored with it. The call is forwarded whether or not it was
    // recorded, so the engine's own frame stays complete.
    if (recording) {
        Op op;
        op.kind = Op::Draw;
        op.quad = q;
        op.clipped = windowClip();
        op.allChannels = allChannels_;
        ops.push_back(std::move(op));
    }
    inner_->drawQuad(q);
}

void RecordingRenderer::drawQuads(const Quad* quads, size_t count) {
    // A batch is stored as one op per quad, so the floor can later hide or cut each quad on its
    // own.
    if (recording && quads)
        for (size_t i = 0; i < count; ++i) {
            Op op;
            op.kind = Op::Draw;
            op.quad = quads[i];
            op.clipped = windowClip();
            op.allChannels = allChannels_;
            ops.push_back(std::move(op));
        }
    inner_->drawQuads(quads, count);
}

void RecordingRenderer::drawTriangles(const TriangleMesh& m) {
    if (recording && m.vertices) {
        Op op;
        op.kind = Op::Mesh;
        op.mesh = m;
        // The mesh holds bare pointers to the caller's arrays, which need not outlive this call,
        // so the vertices (three per triangle) and the optional per-triangle opacities are copied
        // into the op. The pointers left in op.mesh must not be followed later; FrameFloor aims
        // them at these copies before drawing.
        op.vertices.assign(m.vertices, m.vertices + 3 * m.triangleCount);
        if (m.triangleOpacity) op.triangleOpacity.assign(m.triangleOpacity, m.triangleOpacity + m.triangleCount);
        op.clipped = windowClip();
        op.allChannels = allChannels_;
        ops.push_back(std::move(op));
    }
    inner_->drawTriangles(m);
}

void RecordingRenderer::pushTarget(RenderTarget* t) {
    if (recording && t) {
        Op op;
        op.kind = Op::Push;
        op.target = t;
        // Size, scale and offset are copied as they are at the push. The target pointer is kept as
        // well and FrameFloor follows it after the frame, so the target must live until the floor
        // has been built.
        op.targetW = t->width(), op.targetH = t->height();
        op.targetScale = t->scale(), op.targetOffset = t->offset();
        ops.push_back(std::move(op));
    }
    inner_->pushTarget(t);
}

void RecordingRenderer::popTarget() {
    if (recording) {
        Op op;
        op.kind = Op::Pop;
        ops.push_back(std::move(op));
    }
    inner_->popTarget();
}

void RecordingRenderer::clear(Color4F c) {
    if (recording) {
        Op op;
        op.kind = Op::Clear;
        op.color = c;
        ops.push_back(std::move(op));
    }
    inner_->clear(c);
}

void RecordingRenderer::setColorMask(bool r, bool g, bool b, bool a) {
    // Tracked even while not recording, so a mask set before recording starts is still known to
    // the first recorded op.
    allChannels_ = r && g && b && a;
    inner_->setColorMask(r, g, b, a);
}

// ---- regions ------------------------------------------------------------------------

namespace {

// A pixman region that cleans up after itself.
struct Region {
    pixman_region32_t r;
    Region() { pixman_region32_init(&r); }
    Region(int x0, int y0, int x1, int y1) {
        // A box with no width or height becomes an empty region. The test also keeps the unsigned
        // casts from turning a negative size into a huge one.
        if (x0 < x1 && y0 < y1)
            pixman_region32_init_rect(&r, x0, y0, static_cast<unsigned>(x1 - x0), static_cast<unsigned>(y1 - y0));
        else
            pixman_region32_init(&r);
    }
    // pixman_region32_copy needs an initialised destination, hence the init first. As the copy
    // operations are declared, the struct gets no move operations, so moving a Region, or a
    // Picture that holds some, copies its boxes.
    Region(const Region& o) {
        pixman_region32_init(&r);
        pixman_region32_copy(&r, const_cast<pixman_region32_t*>(&o.r));
    }
    Region& operator=(const Region& o) {
        if (this != &o) pixman_region32_copy(&r, const_cast<pixman_region32_t*>(&o.r));
        return *this;
    }
    ~Region() { pixman_region32_fini(&r); }
    // pixman's region calls take non-const pointers even where they only read, so the const is
    // cast away here once for the operators and queries.
    pixman_region32_t* p() const { return const_cast<pixman_region32_t*>(&r); }
    bool empty() const { return !pixman_region32_not_empty(p()); }
    int count() const { return pixman_region32_n_rects(p()); }
    // The pointer leads into the region's own storage: it is good only until the region changes or
    // is destroyed, so the region must outlive its use.
    const pixman_box32_t* boxes() const {
        int n = 0;
        return pixman_region32_rectangles(p(), &n);
    }
    uint64_t area() const {
        uint64_t a = 0;
        const pixman_box32_t* b = boxes();
        for (int i = 0, n = count(); i < n; ++i) a += uint64_t(b[i].x2 - b[i].x1) * uint64_t(b[i].y2 - b[i].y1);
        return a;
    }
    pixman_box32_t extents() const { return *pixman_region32_extents(p()); }
    void translate(int dx, int dy) { pixman_region32_translate(&r, dx, dy); }
};
Region operator&(const Region& a, const Region& b) {
    Region out;
    pixman_region32_intersect(out.p(), a.p(), b.p());
    return out;
}
Region operator-(const Region& a, const Region& b) {
    Region out;
    pixman_region32_subtract(out.p(), a.p(), b.p());
    return out;
}
Region operator|(const Region& a, const Region& b) {
    Region out;
    pixman_region32_union(out.p(), a.p(), b.p());
    return out;
}
Region boxOf(const pixman_box32_t& b) { return Region(b.x1, b.y1, b.x2, b.y2); }

// What a pixel costs each operator, against one blended pixel, and what one composite
// call costs before its first pixel: a region cut into slivers is dearer to composite
// piece by piece than whole, hidden pixels and all, and the plan takes the cheaper.
constexpr double kCallCost = 250;
// Together with kCallCost this sets how many extra pixels are worth one call less: at 1.0 a
// further box costs as much as 250 blended pixels, at 0.25 as much as 1000 copied ones.
double pixelCost(pixman_op_t op, bool solid) {
    switch (op) {
        case PIXMAN_OP_SRC: return solid ? 0.15 : 0.25;
        case PIXMAN_OP_ADD: return 0.6;
        case PIXMAN_OP_OUT_REVERSE: return 0.8;
        default: return solid ? 0.6 : 1.0;
    }
}

double costOf(const Region& r, double perPixel) { return double(r.area()) * perPixel + r.count() * kCallCost; }

// The cheaper way to cover `exact`: its own boxes, or the extents of them within
// `allowed` (pixels that are hidden later or that this picture may write again).
Region cover(const Region& exact, const Region& allowed, double perPixel) {
    // Example at 1.0 per pixel: ten boxes of 20000 pixels in total cost 20000 + 2500 = 22500,
    // while one surrounding box of 22000 pixels costs 22250 and wins. The coarse region may still
    // have several boxes, since `allowed` can have holes, and their calls are counted too.
    if (exact.empty() || exact.count() == 1) return exact;
    Region coarse = allowed & boxOf(exact.extents());
    return costOf(coarse, perPixel) < costOf(exact, perPixel) ? coarse : exact;
}

// The same blend pair normalisation the software renderer makes.
enum class Blend { Over, Add, OutReverse, Nothing, Other };
Blend classify(BlendFunc b) {
    // Straight and premultiplied "over" count as one kind, because cutOut swaps either for the
    // premultiplied pair when it draws the picture alone.
    if (b == BlendFunc{gl::SRC_ALPHA, gl::ONE_MINUS_SRC_ALPHA} || b == BlendFunc{gl::ONE, gl::ONE_MINUS_SRC_ALPHA})
        return Blend::Over;
    if (b == BlendFunc{gl::ZERO, gl::ONE_MINUS_SRC_ALPHA}) return Blend::OutReverse;
    if (b == BlendFunc{gl::ZERO, gl::ONE}) return Blend::Nothing;
    // Over nothing these leave exactly what they add: drawn alone they give the picture to add.
    if (b.dst == gl::ONE && (b.src == gl::ONE || b.src == gl::SRC_ALPHA)) return Blend::Add;
    // Pairs that land here are still drawn, as if they were Over, but cutOut counts them as
    // unmodelled.
    return Blend::Other;
}

struct Xf {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};
Xf of(const AffineTransform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }
// The product applies n first and then m, so mul(of(pointsToPixels), of(q.transform)) takes a
// quad's local points to target pixels.
Xf mul(const Xf& m, const Xf& n) {
    return {m.a * n.a + m.c * n.b, m.b * n.a + m.d * n.b, m.a * n.c + m.c * n.d,
            m.b * n.c + m.d * n.d, m.a * n.tx + m.c * n.ty + m.tx, m.b * n.tx + m.d * n.ty + m.ty};
}
// There is no test for a zero determinant. The entries then become infinite or NaN, which fails
// the identity comparisons in plainShift, so such a quad is reported as not plain.
Xf inverse(const Xf& m) {
    const double det = m.a * m.d - m.b * m.c;
    return {m.d / det, -m.b / det, -m.c / det, m.a / det, (m.c * m.ty - m.d * m.tx) / det,
            (m.b * m.tx - m.a * m.ty) / det};
}

// The pixels of the target a quad's box reaches, as the renderer bounds it.
bool quadBox(const Quad& q, const AffineTransform& pointsToPixels, int w, int h, pixman_box32_t& out) {
    const Xf toPix = mul(of(pointsToPixels), of(q.transform));
    double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
    // The four corners go through the full transform, so a rotated or mirrored quad gets the box
    // around its shape.
    for (auto [u, v] : {std::pair{0.0, 0.0}, {double(q.size.width), 0.0}, {0.0, double(q.size.height)},
                        {double(q.size.width), double(q.size.height)}}) {
        const double x = toPix.a * u + toPix.c * v + toPix.tx, y = toPix.b * u + toPix.d * v + toPix.ty;
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    // The small slack absorbs rounding noise at pixel edges: a left edge at 9.9995 gives 10 rather
    // than 9, and a right edge at 20.0005 gives 20 rather than 21. Clamping to the target can
    // leave an empty box, which is reported as false.
    out.x1 = std::clamp(int(std::floor(minX + 1e-3)), 0, w);
    out.y1 = std::clamp(int(std::floor(minY + 1e-3)), 0, h);
    out.x2 = std::clamp(int(std::ceil(maxX - 1e-3)), 0, w);
    out.y2 = std::clamp(int(std::ceil(maxY - 1e-3)), 0, h);
    return out.x1 < out.x2 && out.y1 < out.y2;
}

// Where a quad puts its texture's stored pixels on the target, when it is a plain copy:
// target pixel = stored pixel + (dx, dy).
bool plainShift(const Quad& q, const AffineTransform& pointsToPixels, int& dx, int& dy) {
    if (!q.texture || q.sourceRotated || !(q.size.width > 0) || !(q.size.height > 0)) return false;
    const Texture& t = *q.texture;
    const Rect& s = q.source;
    const bool fx = q.flipX, fy = q.flipY != t.rowsFromBottom();
    const double kx = s.size.width / q.size.width, ky = s.size.height / q.size.height;
    // Maps a point inside the quad to a point of the source rectangle. Without a flip, local y = 0
    // lands on the bottom edge of the source, so y runs the opposite way in the two spaces; this
    // is why ky is negated and the offset includes the source height.
    const Xf local{fx ? -kx : kx, 0, 0, fy ? ky : -ky, s.origin.x + (fx ? s.size.width : 0.0),
                   s.origin.y + (fy ? 0.0 : s.size.height)};
    const Xf stored = mul(Xf{t.storageScale().x, 0, 0, t.storageScale().y, 0, 0}, local);
    // m takes a target pixel to a stored pixel: back through the quad's transform, then into the
    // texture. A plain copy needs m to be the identity plus a whole-pixel offset, within small
    // tolerances.
    const Xf m = mul(stored, inverse(mul(of(pointsToPixels), of(q.transform))));
    const bool identity = std::fabs(m.a - 1) < 1e-5 && std::fabs(m.d - 1) < 1e-5 && std::fabs(m.b) < 1e-5 &&
                          std::fabs(m.c) < 1e-5;
    if (!identity || std::fabs(m.tx - std::round(m.tx)) > 2e-3 || std::fabs(m.ty - std::round(m.ty)) > 2e-3)
        return false;
    // m gives stored = target + tx, so the shift from stored to target has the opposite sign: with
    // m.tx = -40, stored pixel 0 lands on target pixel 40 and dx is 40.
    dx = -int(std::lround(m.tx)), dy = -int(std::lround(m.ty));
    return true;
}

pixman_color_t pixmanColor(Color4F c) {
    auto byte = [](float v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    const unsigned a = byte(c.a);
    // pixman wants premultiplied 16-bit channels. Colour is multiplied by alpha in 8 bits with
    // rounding, then times 257 stretches 0..255 to 0..65535: value 255 at alpha 128 gives 128,
    // stored as 0x8080.
    auto pm = [a](unsigned v) { return static_cast<uint16_t>((v * a + 127) / 255 * 257); };
    return {pm(byte(c.r)), pm(byte(c.g)), pm(byte(c.b)), static_cast<uint16_t>(a * 257)};
}

}  // namespace

// ---- the floor ------------------------------------------------------------------------

struct FrameFloor::Picture {
    // Borrowed, not owned: the image belongs to owned_, or is scratch_, and the FrameFloor
    // destructor releases both.
    pixman_image_t* image = nullptr;  // null: a solid colour
    pixman_color_t color{};
    int x = 0, y = 0;  // where the image's top-left pixel lands
    pixman_op_t op = PIXMAN_OP_OVER;
    Region drawn;   // where it may draw
    // For a solid SRC fill this is its whole area even if its colour is transparent, because SRC
    // replaces what was there. For an OVER image it is the pixels with full alpha, and for the
    // adding and punching operators it stays empty.
    Region opaque;  // where nothing drawn before it shows any more
};

// One operator from one source onto one destination, for a list of boxes in destination pixels.
// (x, y) is where the source's top-left pixel lies on that destination.
struct FrameFloor::Step {
    pixman_op_t op;
    pixman_image_t* src;  // null: a fill of `color`
    pixman_color_t color;
    pixman_image_t* dst;
    int x, y;
    std::vector<pixman_box32_t> boxes;
};

struct FrameFloor::Layer {
    pixman_image_t* image;
};

namespace {

// Where an image's pixels are opaque, as boxes of the target it lands on at (x, y).
Region opaqueOf(pixman_image_t* img, int x, int y) {
    const int w = pixman_image_get_width(img), h = pixman_image_get_height(img);
    const int stride = pixman_image_get_stride(img) / 4;
    const auto* bits = reinterpret_cast<const uint32_t*>(pixman_image_get_data(img));
    std::vector<pixman_box32_t> boxes;
    for (int row = 0; row < h; ++row) {
        const uint32_t* p = bits + static_cast<size_t>(row) * stride;
        // Each turn skips the pixels that are not fully opaque, then takes the opaque run after
        // them as a box one row high. With alphas ff ff 80 ff and x = 10 the row gives the boxes
        // 10..12 and 13..14, right ends excluded.
        for (int col = 0; col < w;) {
            while (col < w && (p[col] >> 24) != 0xff) ++col;
            const int start = col;
            while (col < w && (p[col] >> 24) == 0xff) ++col;
            if (start < col) boxes.push_back({x + start, y + row, x + col, y + row + 1});
        }
    }
    Region r;
    if (!boxes.empty()) {
        // The constructor has already initialised r, so it is finished before init_rects sets it
        // up again from the boxes.
        pixman_region32_fini(r.p());
        pixman_region32_init_rects(r.p(), boxes.data(), static_cast<int>(boxes.size()));
    }
    return r;
}

}  // namespace

FrameFloor::FrameFloor(const std::vector<RecordingRenderer::Op>& ops, const Texture* cutTexture, const ViewFit& fit,
                       const RenderTarget* only, pixman_image_t* before) {
    using Op = RecordingRenderer::Op;
    const int W = only ? only->width() : static_cast<int>(std::lround(fit.frame.width));
    const int H = only ? only->height() : static_cast<int>(std::lround(fit.frame.height));
    // A separate renderer redraws the recorded calls, so the engine's renderer and its frame stay
    // untouched. The scratch targets copy the size, scale and offset of the real ones, which makes
    // each picture land on the same pixels as in the frame.
    PixmanRenderer alone;
    alone.setViewport(fit);
    alone.beginFrame();
    RenderTarget screenShape(W, H, only ? only->scale() : fit.scale, only ? only->offset() : fit.offset);
    std::unique_ptr<RenderTarget> cutShape;

    // Draws one recorded quad or mesh alone over nothing and keeps the smallest picture
    // holding what it drew, at its place on `target`.
    auto cutOut = [&](const Op& op, RenderTarget& target, Picture& pic) {
        // Textures are read here, after the frame has ended, so a quad gets its texture's contents
        // as they stand now.
        BlendFunc blend = op.kind == Op::Mesh ? op.mesh.blend : op.quad.blend;
        const Blend kind = classify(blend);
        if (kind == Blend::Nothing && op.allChannels) return false;
        if (kind == Blend::Other || !op.allChannels) ++unmodelled_;
        pic.op = kind == Blend::Add ? PIXMAN_OP_ADD : kind == Blend::OutReverse ? PIXMAN_OP_OUT_REVERSE : PIXMAN_OP_OVER;
        // Drawn over transparent black, the premultiplied pair leaves the picture's own pixels.
        // For a punching picture those hold the alpha that OUT_REVERSE later takes away from the
        // destination. Add keeps its own pair, since over nothing it yields just what it would
        // add.
        if (kind != Blend::Add) blend = {gl::ONE, gl::ONE_MINUS_SRC_ALPHA};
        alone.pushTarget(&target);
        alone.clear({0, 0, 0, 0});
        alone.setWindowClip(op.clipped);
        if (op.kind == Op::Mesh) {
            TriangleMesh m = op.mesh;
            m.vertices = op.vertices.data();
            m.triangleOpacity = op.triangleOpacity.empty() ? nullptr : op.triangleOpacity.data();
            m.blend = blend;
            alone.drawTriangles(m);
        } else {
            Quad q = op.quad;
            q.blend = blend;
            alone.drawQuad(q);
        }
        alone.setWindowClip(false);
        alone.popTarget();
        const int tw = target.width(), th = target.height();
        // The bounds start inside out, so a drawing that left no non-zero pixel still has x0 >= x1
        // after the scan and is dropped. Rows are visited downwards, so the last row with a pixel
        // sets y1.
        int x0 = tw, y0 = th, x1 = 0, y1 = 0;
        for (int y = 0; y < th; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(target.pixels()) +
                                                                    static_cast<size_t>(y) * target.strideBytes());
            int first = -1, last = -1;
            for (int x = 0; x < tw; ++x)
                if (row[x]) {
                    if (first < 0) first = x;
                    last = x;
                }
            if (first < 0) continue;
            x0 = std::min(x0, first), x1 = std::max(x1, last + 1);
            y0 = std::min(y0, y), y1 = y + 1;
        }
        if (x0 >= x1) return false;
        const int w = x1 - x0, h = y1 - y0;
        pic.image = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, nullptr, w * 4);
        // Given no pixel pointer, pixman allocates the pixels itself and frees them with the
        // image; owned_ keeps the reference until the floor is destroyed.
        owned_.push_back(pic.image);
        pixman_image_composite32(PIXMAN_OP_SRC, target.image(), nullptr, pic.image, x0, y0, 0, 0, 0, 0, w, h);
        pic.x = x0, pic.y = y0;
        pic.drawn = Region(x0, y0, x1, y1);
        if (pic.op == PIXMAN_OP_OVER) pic.opaque = opaqueOf(pic.image, x0, y0);
        return true;
    };
    auto solid = [](Color4F c, int w, int h) {
        Picture p;
        p.color = pixmanColor(c);
        p.op = PIXMAN_OP_SRC;
        p.drawn = Region(0, 0, w, h);
        p.opaque = p.drawn;
        return p;
    };

    // The frame starts black, as the renderer starts it; a painting where it was.
    std::vector<Picture> screen;
    if (!only) screen.push_back(solid({0, 0, 0, 1}, W, H));
    // What was drawn into the cut-out texture this frame, in its pixels, from its last
    // clear on (nothing before a clear shows); and where its quad showed it.
    std::vector<Picture> inCut;
    bool cutCleared = false;
    int cutW = 0, cutH = 0;
    const Op* cutQuad = nullptr;
    size_t cutAt = 0;

    std::vector<const Op*> stack;  // pushed targets; empty: the frame
    for (const Op& op : ops) {
        switch (op.kind) {
            case Op::Push: stack.push_back(&op); continue;
            case Op::Pop:
                if (!stack.empty()) stack.pop_back();
                continue;
            default: break;
        }
        const Op* pushed = stack.empty() ? nullptr : stack.back();
        // When one target is measured, only the quads and meshes drawn directly into it count; the
        // frame itself and other targets are skipped.
        if (only) {
            if (pushed && pushed->target == only && op.kind != Op::Clear) {
                Picture p;
                if (cutOut(op, screenShape, p)) screen.push_back(std::move(p));
            }
            continue;
        }
        // Compared by the pixman image behind them, since the pushed target and the texture are
        // different objects that can share one image.
        const bool intoCut = pushed && cutTexture && pushed->target->image() == cutTexture->storedImage();
        // Drawing into other textures shows only through the pictures that draw them.
        if (pushed && !intoCut) continue;
        if (intoCut) {
            cutW = pushed->targetW, cutH = pushed->targetH;
            if (op.kind == Op::Clear) {
                inCut.clear();
                inCut.push_back(solid(op.color, cutW, cutH));
                cutCleared = true;
                continue;
            }
            if (!cutShape || cutShape->width() != cutW || cutShape->height() != cutH ||
                cutShape->scale() != pushed->targetScale || cutShape->offset().x != pushed->targetOffset.x ||
                cutShape->offset().y != pushed->targetOffset.y)
                cutShape = std::make_unique<RenderTarget>(cutW, cutH, pushed->targetScale, pushed->targetOffset);
            Picture p;
            if (cutOut(op, *cutShape, p)) inCut.push_back(std::move(p));
            continue;
        }
        if (op.kind == Op::Clear) {
            screen.push_back(solid(op.color, W, H));
            continue;
        }
        if (op.kind == Op::Draw && cutTexture && op.quad.texture == cutTexture && !cutQuad) {
            // The quad is not drawn yet, only its place in the order is noted: its pictures are
            // inserted at cutAt once the whole frame has been read. Later quads of the same
            // texture are treated as ordinary pictures.
            cutQuad = &op;
            cutAt = screen.size();
            continue;
        }
        Picture p;
        if (cutOut(op, screenShape, p)) screen.push_back(std::move(p));
    }

    // The cut-out view. Outside the box its mask punches (where the texture holds only
    // pictures laid over, nothing punched or added), the texture over the frame is the
    // same as its pictures drawn straight onto the frame; inside it, a scratch of that
    // box takes the pictures and the punch and goes over the frame once.
    std::vector<Picture> cutPictures;
    std::vector<Picture> scratchPictures;
    int bx = 0, by = 0;
    if (cutQuad) {
        int dx = 0, dy = 0;
        pixman_box32_t qb;
        // Pictures can go straight from the texture to the frame only if the quad moves them by
        // whole pixels and leaves their colours alone: laid over, full opacity, white tint.
        const bool plain = plainShift(cutQuad->quad, screenShape.pointsToPixels(), dx, dy) &&
                           classify(cutQuad->quad.blend) == Blend::Over && cutQuad->quad.opacity == 255 &&
                           cutQuad->quad.color == Color3B{255, 255, 255};
        if (cutCleared && plain && quadBox(cutQuad->quad, screenShape.pointsToPixels(), W, H, qb)) {
            Region shown = boxOf(qb) & Region(dx, dy, dx + cutW, dy + cutH);
            if (cutQuad->clipped) {
                const PixelBox wb = screenShape.windowBox(fit.window);
                shown = shown & Region(wb.x0, wb.y0, wb.x1, wb.y1);
            }
            Region punched;
            for (Picture& p : inCut) {
                // From here on the pictures of the cut-out texture are placed in frame pixels. The
                // clear also has an operator other than OVER, but no image, so it does not count
                // as a punch.
                p.x += dx, p.y += dy;
                p.drawn.translate(dx, dy);
                p.opaque.translate(dx, dy);
                if (p.op != PIXMAN_OP_OVER && p.image) punched = punched | p.drawn;
            }
            // The extents are used rather than the exact punched shape, so the scratch goes over
            // the frame as a single rectangle. Drawn straight onto the frame, a punch would also
            // remove the frame's own pixels, which is why this part needs a scratch.
            const Region box = punched.empty() ? Region() : boxOf(punched.extents()) & shown;
            const Region outside = shown - box;
            for (const Picture& p : inCut) {
                Picture out = p;
                out.drawn = p.drawn & outside;
                out.opaque = p.opaque & outside;
                // The clear lies under the pictures as the texture lies over the frame.
                if (!p.image && p.color.alpha == 0) continue;
                // A half-transparent clear lets the frame show through, so it becomes an OVER fill
                // and loses its opaque region; a fully opaque clear stays an SRC fill. Alpha is 16
                // bits here, so 0xffff is full.
                if (!p.image && p.color.alpha != 0xffff) {
                    out.op = PIXMAN_OP_OVER;
                    out.opaque = Region();
                }
                if (!out.drawn.empty() && (out.op == PIXMAN_OP_OVER || out.op == PIXMAN_OP_SRC))
                    cutPictures.push_back(std::move(out));
            }
            if (!box.empty()) {
                const pixman_box32_t e = box.extents();
                bx = e.x1, by = e.y1;
                const int sw = e.x2 - e.x1, sh = e.y2 - e.y1;
                scratch_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, sw, sh, nullptr, sw * 4);
                for (const Picture& p : inCut) {
                    Picture in = p;
                    in.x -= bx, in.y -= by;
                    in.drawn = p.drawn & box;
                    in.opaque = p.opaque & box;
                    in.drawn.translate(-bx, -by);
                    in.opaque.translate(-bx, -by);
                    if (!in.drawn.empty()) scratchPictures.push_back(std::move(in));
                }
                // The scratch is planned before the frame, so its steps come first in steps_: the
                // draw() below runs just those, and each later draw() has rebuilt the scratch by
                // the time the frame's steps read it. The list begins with the clear, an SRC fill
                // over the whole box, so nothing from the previous run stays behind.
                Layer layer{scratch_};
                plan(layer, scratchPictures);
                // Made once now, to know where the punched view is opaque.
                draw();
                Picture view;
                view.image = scratch_;
                view.x = bx, view.y = by;
                view.drawn = box;
                view.opaque = opaqueOf(scratch_, bx, by) & box;
                cutPictures.push_back(std::move(view));
            }
        } else {
            // Not redrawn this frame (kept as it was), or not a view this floor knows how
            // to make (then counted): the texture is taken as it stood.
            if (cutCleared) ++unmodelled_;
            Picture p;
            if (cutOut(*cutQuad, screenShape, p)) cutPictures.push_back(std::move(p));
        }
        // The view takes the place its quad had in the drawing order, so pictures drawn after the
        // quad still lie above it and can hide it.
        screen.insert(screen.begin() + static_cast<std::ptrdiff_t>(cutAt), std::make_move_iterator(cutPictures.begin()),
                      std::make_move_iterator(cutPictures.end()));
    }
    alone.endFrame();

    frame_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, nullptr, W * 4);
    // With a single target the floor starts from the pixels that target held before the frame,
    // since no black fill was put at the bottom of the list.
    if (before) pixman_image_composite32(PIXMAN_OP_SRC, before, nullptr, frame_, 0, 0, 0, 0, 0, 0, W, H);
    Layer layer{frame_};
    // The black fill at the bottom of a full frame is the floor's own and is not counted as drawn.
    drawn_ = screen.size() - (only ? 0 : 1);
    plan(layer, screen);
    composites_ = 0, pixelsCovered_ = 0;
    // Counts the steps for the scratch as well as those for the frame, as draw() runs both. Each
    // box counts as one composite, even where a solid fill passes several boxes in one call.
    for (const Step& s : steps_)
        for (const pixman_box32_t& b : s.boxes) {
            ++composites_;
            pixelsCovered_ += uint64_t(b.x2 - b.x1) * uint64_t(b.y2 - b.y1);
        }
}

// Each picture where it shows: its region less what later pictures cover for good, by
// SRC where it is opaque and its own operator elsewhere, in as few composites as pay.
void FrameFloor::plan(Layer& layer, std::vector<Picture>& pictures) {
    std::vector<Region> above(pictures.size());
    Region covered;
    // Going from the last picture to the first, above[i] collects what the later pictures cover
    // for good. If the last of three pictures is opaque over the whole frame, the two below it
    // show nowhere and get no step.
    for (size_t i = pictures.size(); i-- > 0;) {
        above[i] = covered;
        covered = covered | pictures[i].opaque;
    }
    std::vector<Step> planned;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Picture& p = pictures[i];
        const Region shows = p.drawn - above[i];
        if (shows.empty()) continue;
        // The scratch is left out because the pictures inside it were counted when it was planned.
        if (p.image && p.image != scratch_) ++shown_;
        auto add = [&](pixman_op_t op, const Region& r) {
            if (r.empty()) return;
            Step s{op, p.image, p.color, layer.image, p.x, p.y, {}};
            s.boxes.assign(r.boxes(), r.boxes() + r.count());
            planned.push_back(std::move(s));
        };
        const bool solid = !p.image;
        if (p.op == PIXMAN_OP_SRC) {
            add(PIXMAN_OP_SRC, cover(shows, p.drawn, pixelCost(PIXMAN_OP_SRC, solid)));
            continue;
        }
        if (p.op != PIXMAN_OP_OVER) {
            add(p.op, cover(shows, p.drawn, pixelCost(p.op, solid)));
            continue;
        }
        const Region opaque = shows & p.opaque, clear = shows - p.opaque;
        const double src = pixelCost(PIXMAN_OP_SRC, solid), over = pixelCost(PIXMAN_OP_OVER, solid);
        const Region whole = cover(shows, p.drawn, over);
        // The SRC part may spread over opaque pixels and over pixels hidden later, but not over
        // `clear`, where it would wipe out what shows through. The OVER part may spread over the
        // whole picture: laying an opaque pixel over itself changes nothing.
        const Region a = cover(opaque, p.drawn - clear, src), b = cover(clear, p.drawn, over);
        if (clear.empty() || costOf(a, src) + costOf(b, over) < costOf(whole, over)) {
            add(PIXMAN_OP_SRC, a);
            add(PIXMAN_OP_OVER, b);
        } else {
            add(PIXMAN_OP_OVER, whole);
        }
    }
    // Appended rather than assigned, since the constructor plans the scratch and the frame into
    // the same list.
    for (Step& s : planned) steps_.push_back(std::move(s));
}

FrameFloor::~FrameFloor() {
    for (pixman_image_t* img : owned_) pixman_image_unref(img);
    if (frame_) pixman_image_unref(frame_);
    if (scratch_) pixman_image_unref(scratch_);
}

void FrameFloor::draw() {
    for (const Step& s : steps_) {
        if (!s.src) {
            pixman_image_fill_boxes(s.op, s.dst, &s.color, static_cast<int>(s.boxes.size()), s.boxes.data());
            continue;
        }
        // Box positions are on the destination, so the picture's origin is taken off to find the
        // source pixel: for an image at (100, 50), a box starting at (120, 60) reads from (20,
        // 10).
        for (const pixman_box32_t& b : s.boxes)
            pixman_image_composite32(s.op, s.src, nullptr, s.dst, b.x1 - s.x, b.y1 - s.y, 0, 0, b.x1, b.y1, b.x2 - b.x1,
                                     b.y2 - b.y1);
    }
}

FloorDiff FrameFloor::compare(pixman_image_t* engine) const {
    FloorDiff d;
    const int w = pixman_image_get_width(frame_), h = pixman_image_get_height(frame_);
    // An absent image or one of another size counts as wrong in every pixel by the largest amount,
    // so it cannot pass for a match.
    if (!engine || pixman_image_get_width(engine) != w || pixman_image_get_height(engine) != h) {
        d.pixels = uint64_t(w) * uint64_t(h);
        d.largest = 255;
        return d;
    }
    const int fs = pixman_image_get_stride(frame_) / 4, es = pixman_image_get_stride(engine) / 4;
    const auto* f = reinterpret_cast<const uint32_t*>(pixman_image_get_data(frame_));
    const auto* e = reinterpret_cast<const uint32_t*>(pixman_image_get_data(engine));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t a = f[size_t(y) * fs + x], b = e[size_t(y) * es + x];
            if (a == b) continue;
            ++d.pixels;
            // Each of the four bytes is compared on its own: 0xff102030 against 0xff102530 adds
            // one pixel and a difference of 5. Both images are read as 32-bit pixels.
            for (int k = 0; k < 32; k += 8)
                d.largest = std::max(d.largest, std::abs(int((a >> k) & 0xff) - int((b >> k) & 0xff)));
        }
    return d;
}

std::unique_ptr<FrameFloor> floorOfNextFrame(RecordingRenderer& recorder, const Texture* cutTexture,
                                             const std::function<void()>& frame, const RenderTarget* only) {
    pixman_image_t* before = nullptr;
    if (only) {
        // Copied before frame() runs, because the frame draws into this very target and the floor
        // needs the pixels it started from.
        before = pixman_image_create_bits(PIXMAN_a8r8g8b8, only->width(), only->height(), nullptr, only->width() * 4);
        pixman_image_composite32(PIXMAN_OP_SRC, only->image(), nullptr, before, 0, 0, 0, 0, 0, 0, only->width(),
                                 only->height());
    }
    recorder.ops.clear();
    recorder.recording = true;
    frame();
    recorder.recording = false;
    // Built while the ops still exist: the constructor reads them but keeps none, so they can be
    // cleared afterwards. It takes its own copy of `before`, which is released next.
    auto floor = std::make_unique<FrameFloor>(recorder.ops, cutTexture, Director::instance().viewFit(), only, before);
    if (before) pixman_image_unref(before);
    recorder.ops.clear();
    // The comparison needs a finished floor frame: the constructor ran only the scratch steps, if
    // there were any, and the frame's own steps run here for the first time.
    floor->draw();
    floor->diff = floor->compare(only ? only->image() : recorder.inner().frameImage());
    return floor;
}

PixmanRenderer* softwareRenderer() {
    Renderer* r = Director::instance().renderer();
    // A recorder is unwrapped first, so statistics come from the renderer that does the drawing.
    // The result is null when neither cast fits.
    if (auto* rec = dynamic_cast<RecordingRenderer*>(r)) return &rec->inner();
    return dynamic_cast<PixmanRenderer*>(r);
}

// ---- counters -------------------------------------------------------------------------

namespace {

// The last frame a benchmark drew, kept while TW_BENCH_SHOTS names a folder, for the
// reporter to write under the benchmark's name.
struct KeptShot {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
} g_shot;

void leaveShot(const benchmark::State&, pixman_image_t* image) {
    const char* dir = std::getenv("TW_BENCH_SHOTS");
    if (!dir || !*dir || !image) return;
    g_shot.w = pixman_image_get_width(image), g_shot.h = pixman_image_get_height(image);
    g_shot.pixels.resize(size_t(g_shot.w) * g_shot.h);
    // The pixman image only wraps the vector's memory: compositing writes straight into
    // g_shot.pixels, and the unref drops the wrapper while the pixels stay. The vector must have
    // its final size before this line.
    pixman_image_t* copy = pixman_image_create_bits(PIXMAN_a8r8g8b8, g_shot.w, g_shot.h, g_shot.pixels.data(), g_shot.w * 4);
    pixman_image_composite32(PIXMAN_OP_SRC, image, nullptr, copy, 0, 0, 0, 0, 0, 0, g_shot.w, g_shot.h);
    pixman_image_unref(copy);
}

}  // namespace

void writeKeptShot(const std::string& benchmark) {
    const char* dir = std::getenv("TW_BENCH_SHOTS");
    if (!dir || !*dir || g_shot.pixels.empty()) return;
    std::string name = benchmark;
    for (char& c : name)
        if (c == '/' || c == ':') c = '_';
    const std::string path = std::string(dir) + "/" + name + ".png";
    std::string error;
    if (!writePng(path, g_shot.pixels.data(), g_shot.w, g_shot.h, g_shot.w * 4, error))
        std::fprintf(stderr, "%s not written: %s\n", path.c_str(), error.c_str());
    // Emptied so that a benchmark that leaves no shot of its own does not get this one written
    // under its name.
    g_shot.pixels.clear();
}


void frameCounters(benchmark::State& state, pixman_image_t* target, uint64_t pixelsCovered,
                   std::chrono::steady_clock::time_point started, bool perPixel) {
    // At least 1, so that a run without iterations does not divide by zero. pixelsCovered is the
    // sum over the whole run: 18432000 over 10 frames of 1280 x 720 gives 1843200 per frame, or
    // 2.0 per frame pixel.
    const double frames = std::max<double>(1, double(state.iterations()));
    const double w = target ? pixman_image_get_width(target) : 0, h = target ? pixman_image_get_height(target) : 0;
    state.counters["frame_w"] = w;
    state.counters["frame_h"] = h;
    state.counters["pixels_covered"] = double(pixelsCovered) / frames;
    if (w * h > 0) {
        state.counters["covered_per_frame_pixel"] = double(pixelsCovered) / frames / (w * h);
        if (perPixel) {
            const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - started).count();
            state.counters["ns_per_pixel"] = ns / frames / (w * h);
        }
    }
}

FrameMeter::FrameMeter(PixmanRenderer* renderer, pixman_image_t* target) : renderer_(renderer), target_(target) {}

void FrameMeter::start() {
    if (renderer_) renderer_->resetDrawStats();
    allocations_ = allocationCount();
    // The clock is read last, so that resetting the statistics is not part of the measured time.
    started_ = std::chrono::steady_clock::now();
}

void FrameMeter::report(benchmark::State& state, bool perPixel) const {
    const double frames = std::max<double>(1, double(state.iterations()));
    // The allocation count is read before the shot is kept and the other counters are stored, as
    // those can allocate themselves.
    state.counters["allocs_per_frame"] = double(allocationCount() - allocations_) / frames;
    // A target given to the constructor wins over the renderer's frame; with neither, the frame
    // size is reported as 0 and the per-pixel counters are left out.
    pixman_image_t* target = target_ ? target_ : renderer_ ? renderer_->frameImage() : nullptr;
    frameCounters(state, target, renderer_ ? renderer_->drawStats().pixelsCovered : 0, started_, perPixel);
    leaveShot(state, target);
    if (renderer_) state.counters["composites"] = double(renderer_->drawStats().composites) / frames;
}

void engineFrames(benchmark::State& state, const std::function<void()>& frame) {
    FrameMeter meter(softwareRenderer());
    meter.start();
    for (auto _ : state) frame();
    meter.report(state);
}

void floorFrames(benchmark::State& state, FrameFloor& floor) {
    const uint64_t allocations = allocationCount();
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        floor.draw();
        // Marks the pixel pointer as used, so the compiler cannot treat the drawing as work
        // without a result.
        benchmark::DoNotOptimize(pixman_image_get_data(floor.frame()));
    }
    const double frames = std::max<double>(1, double(state.iterations()));
    state.counters["allocs_per_frame"] = double(allocationCount() - allocations) / frames;
    // The floor knows its coverage for one draw, while frameCounters expects the total of the run
    // and divides by the iterations, so it is multiplied up here.
    frameCounters(state, floor.frame(), floor.pixelsCovered() * uint64_t(frames), started);
    leaveShot(state, floor.frame());
    state.counters["composites"] = double(floor.composites());
    state.counters["pictures_shown"] = double(floor.picturesShown());
    state.counters["pictures_drawn"] = double(floor.picturesDrawn());
    state.counters["floor_diff_pixels"] = double(floor.diff.pixels);
    state.counters["floor_diff_max"] = double(floor.diff.largest);
    // Present only when some ops could not be reproduced faithfully, so its appearance warns that
    // the floor is an approximation.
    if (floor.unmodelled()) state.counters["unmodelled"] = double(floor.unmodelled());
}

}  // namespace bench
