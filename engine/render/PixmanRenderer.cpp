#include "engine/render/PixmanRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/base/FloatClip.h"
#include "engine/base/Log.h"
#include "engine/render/FilteredBlend.h"
#include "engine/render/Image.h"
#include "engine/render/PixelBounds.h"
#include "engine/render/PixelMath.h"
#include "engine/render/RowBands.h"
#include "engine/render/Texture.h"

namespace tw {
namespace {

// Transforms in double: a picture 2000 pixels wide must land on whole pixels after
// several products, which float does not guarantee.
struct Xf {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};
Xf of(const AffineTransform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }
// m applied after n.
Xf mul(const Xf& m, const Xf& n) {
    return {m.a * n.a + m.c * n.b, m.b * n.a + m.d * n.b, m.a * n.c + m.c * n.d,
            m.b * n.c + m.d * n.d, m.a * n.tx + m.c * n.ty + m.tx, m.b * n.tx + m.d * n.ty + m.ty};
}
Xf inverse(const Xf& m) {
    const double det = m.a * m.d - m.b * m.c;
    const double id = 1.0 / det;
    return {m.d * id, -m.b * id, -m.c * id, m.a * id, (m.c * m.ty - m.d * m.tx) * id, (m.b * m.tx - m.a * m.ty) * id};
}

pixman_transform_t toPixman(const Xf& m) {
    pixman_transform_t t;
    t.matrix[0][0] = clipFixed(m.a);
    t.matrix[0][1] = clipFixed(m.c);
    t.matrix[0][2] = clipFixed(m.tx);
    t.matrix[1][0] = clipFixed(m.b);
    t.matrix[1][1] = clipFixed(m.d);
    t.matrix[1][2] = clipFixed(m.ty);
    t.matrix[2][0] = 0;
    t.matrix[2][1] = 0;
    t.matrix[2][2] = pixman_fixed_1;
    return t;
}

bool nearInt(double v, double eps) { return std::fabs(v - std::round(v)) < eps; }
bool isUnit(double v, double eps) { return std::fabs(std::fabs(v) - 1) < eps; }

void setPixel(pixman_image_t* img, uint32_t p) { *pixman_image_get_data(img) = p; }

using pixel::mul255;

// The tint of a quad as the filtered blend takes it; all ones leaves texels as they are.
uint32_t tintOf(const Quad& q) {
    return (q.color == Color3B{255, 255, 255} && q.opacity == 255) ? 0xffffffffu
                                                                   : pixel::premultiplied(q.color, q.opacity);
}
filtered::Op filteredOp(pixman_op_t op) {
    return op == PIXMAN_OP_ADD ? filtered::Op::Add : op == PIXMAN_OP_OVER ? filtered::Op::Over : filtered::Op::OutReverse;
}

}  // namespace

// A quad of a batch ready for the filtered blend, bound to a stretch of target rows.
// Complete before the constructor: the batch's vector is destroyed there on unwinding.
struct PixmanRenderer::FilteredQuad {
    filtered::Sampler sampler;
    pixman_transform_t toTexture;
    uint32_t tint;
    filtered::Op op;
    int x0, y0, x1, y1;
};

PixmanRenderer::PixmanRenderer() : screen_(1, 1, 1, {}) {
    alphaMask_ = pixman_image_create_bits(PIXMAN_a8, 1, 1, nullptr, 4);
    pixman_image_set_repeat(alphaMask_, PIXMAN_REPEAT_NORMAL);
    colorMask_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, 1, 1, nullptr, 4);
    pixman_image_set_repeat(colorMask_, PIXMAN_REPEAT_NORMAL);
    pixman_image_set_component_alpha(colorMask_, 1);
    solidFill_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, 1, 1, nullptr, 4);
    pixman_image_set_repeat(solidFill_, PIXMAN_REPEAT_NORMAL);
    solidShape_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, 1, 1, nullptr, 4);
    pixman_image_set_repeat(solidShape_, PIXMAN_REPEAT_NONE);
    pixman_image_set_filter(solidShape_, PIXMAN_FILTER_NEAREST, nullptr, 0);
    targets_.reserve(8);
    targets_.push_back(&screen_);
    syncScreen();
}

PixmanRenderer::~PixmanRenderer() {
    for (pixman_image_t* img : {alphaMask_, colorMask_, solidFill_, solidShape_, scratch_, triangleMask_})
        if (img) pixman_image_unref(img);
}

void PixmanRenderer::setViewport(const ViewFit& fit) {
    fit_ = fit;
    hasFit_ = true;
    syncScreen();
}

void PixmanRenderer::syncScreen() {
    if (hasFit_) screen_.follow(fit_);
}

PixelBox PixmanRenderer::unclipped(const RenderTarget& t) const {
    PixelBox box{0, 0, t.width(), t.height()};
    if (windowClip() && hasFit_) box = t.windowBox(fit_.window);
    if (const Rect* clip = clipBox()) {
        const PixelBox c = t.pointsBox(*clip);
        box = {std::max(box.x0, c.x0), std::max(box.y0, c.y0), std::min(box.x1, c.x1), std::min(box.y1, c.y1)};
        // Nothing left: an empty box that every bound check reads as such.
        if (box.x0 >= box.x1 || box.y0 >= box.y1) box = {0, 0, 0, 0};
    }
    return box;
}

PixelBox PixmanRenderer::drawable(const RenderTarget& t) const {
    PixelBox box = unclipped(t);
    if (hasScreenClip_ && &t == &screen_) {
        const PixelBox& c = screenClip_;
        box = {std::max(box.x0, c.x0), std::max(box.y0, c.y0), std::min(box.x1, c.x1), std::min(box.y1, c.y1)};
        // Empty stays empty (x1 <= x0), which every user reads as nothing to draw.
        box.x1 = std::max(box.x1, box.x0), box.y1 = std::max(box.y1, box.y0);
    }
    return box;
}

bool PixmanRenderer::setScreenClip(const PixelBox* box) {
    hasScreenClip_ = box != nullptr;
    if (box) screenClip_ = *box;
    return true;
}

void PixmanRenderer::beginFrame() {
    if (targets_.size() > 1) logError("Renderer: a frame began with %zu render targets still pushed", targets_.size() - 1);
    targets_.resize(1);
    syncScreen();
    resampled_.nextFrame(screen_.width(), screen_.height());
    clear(kFrameBackground);
}

void PixmanRenderer::endFrame() {
    if (targets_.size() > 1) {
        logError("Renderer: a frame ended with %zu render targets still pushed", targets_.size() - 1);
        targets_.resize(1);
    }
}

void PixmanRenderer::pushTarget(RenderTarget* target) {
    if (!target) return;
    RenderTarget::noteOffscreenWrite();
    targets_.push_back(target);
}

void PixmanRenderer::popTarget() {
    if (targets_.size() <= 1) {
        logError("Renderer: popTarget without a pushed target");
        return;
    }
    targets_.pop_back();
}

void PixmanRenderer::clear(Color4F c) {
    auto byte = [](float v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    const unsigned a = byte(c.a);
    // pixman colours are premultiplied, 16 bits a channel.
    pixman_color_t color{static_cast<uint16_t>(mul255(byte(c.r), a) * 257), static_cast<uint16_t>(mul255(byte(c.g), a) * 257),
                         static_cast<uint16_t>(mul255(byte(c.b), a) * 257), static_cast<uint16_t>(a * 257)};
    RenderTarget& t = currentTarget();
    pixman_box32_t box{0, 0, t.width(), t.height()};
    if (const Rect* clip = clipBox()) {
        const PixelBox part = t.pointsBox(*clip);
        if (part.x0 >= part.x1 || part.y0 >= part.y1) return;
        box = {part.x0, part.y0, part.x1, part.y1};
    }
    if (hasScreenClip_ && &t == &screen_) {
        box = {std::max(box.x1, screenClip_.x0), std::max(box.y1, screenClip_.y0), std::min(box.x2, screenClip_.x1),
               std::min(box.y2, screenClip_.y1)};
        if (box.x1 >= box.x2 || box.y1 >= box.y2) return;
    }
    pixman_image_fill_boxes(PIXMAN_OP_SRC, t.image(), &color, 1, &box);
    noteDrawn(box.x1, box.y1, box.x2, box.y2);
}

void PixmanRenderer::setColorMask(bool r, bool g, bool b, bool a) {
    writeR_ = r;
    writeG_ = g;
    writeB_ = b;
    writeA_ = a;
}

bool PixmanRenderer::saveFrame(const std::string& pngPath) {
    std::string error;
    if (!writePng(pngPath, screen_.pixels(), screen_.width(), screen_.height(), screen_.strideBytes(), error)) {
        logError("Screenshot %s not written: %s", pngPath.c_str(), error.c_str());
        return false;
    }
    return true;
}

void PixmanRenderer::ensureScratch(int w, int h) {
    if (scratch_ && scratchW_ >= w && scratchH_ >= h) return;
    if (scratch_) pixman_image_unref(scratch_);
    scratchW_ = std::max(w, scratchW_);
    scratchH_ = std::max(h, scratchH_);
    scratch_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, scratchW_, scratchH_, nullptr, scratchW_ * 4);
}

pixman_image_t* PixmanRenderer::tintMask(const Quad& q, bool& componentAlpha) {
    componentAlpha = false;
    if (q.color == Color3B{255, 255, 255}) {
        if (q.opacity == 255) return nullptr;
        *reinterpret_cast<uint8_t*>(pixman_image_get_data(alphaMask_)) = q.opacity;
        return alphaMask_;
    }
    componentAlpha = true;
    setPixel(colorMask_, pixel::premultiplied(q.color, q.opacity));
    return colorMask_;
}

// What drawQuad and drawQuads work out before touching a pixel: where the quad lands,
// which operator blends it, and (textured) how target pixels map onto the texture.
struct PixmanRenderer::QuadPlan {
    Xf toPix, inv;
    double minX, minY, maxX, maxY;
    int x0, y0, x1, y1;  // bounds in target pixels, clipped to the target
    int kx0, ky0, kx1, ky1;  // the same before the screen clip
    BlendFunc blend;
    pixman_op_t op;
    bool known;  // blended by `op`, all channels written
    // Textured quads only.
    Xf m;                    // target pixels -> pixels of the view
    int vx0, vy0, vx1, vy1;  // the view, in stored pixels
    bool copy = false;       // a 1:1 copy at a whole-pixel shift
    bool exact = false;      // flips and quarter turns landing pixel on pixel
    Xf snapped;              // the mapping sampled with (== m unless exact)
};

bool PixmanRenderer::planQuad(const Quad& q, QuadPlan& p) const {
    const double W = q.size.width, H = q.size.height;
    if (!(W > 0) || !(H > 0)) return false;
    RenderTarget& t = currentTarget();
    p.toPix = mul(of(t.pointsToPixels()), of(q.transform));
    const Xf& toPix = p.toPix;
    const double det = toPix.a * toPix.d - toPix.b * toPix.c;
    if (!(std::fabs(det) > 1e-12)) return false;

    // The quad's bounds in target pixels, clipped to the target.
    double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
    for (auto [u, v] : {std::pair{0.0, 0.0}, {W, 0.0}, {0.0, H}, {W, H}}) {
        const double x = toPix.a * u + toPix.c * v + toPix.tx, y = toPix.b * u + toPix.d * v + toPix.ty;
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    p.minX = minX, p.minY = minY, p.maxX = maxX, p.maxY = maxY;
    const PixelBox box = drawable(t), whole = unclipped(t);
    p.x0 = pixels::floorWithin(minX + 1e-3, box.x0, box.x1);
    p.y0 = pixels::floorWithin(minY + 1e-3, box.y0, box.y1);
    p.x1 = pixels::ceilWithin(maxX - 1e-3, box.x0, box.x1);
    p.y1 = pixels::ceilWithin(maxY - 1e-3, box.y0, box.y1);
    if (p.x0 >= p.x1 || p.y0 >= p.y1) return false;
    p.kx0 = pixels::floorWithin(minX + 1e-3, whole.x0, whole.x1);
    p.ky0 = pixels::floorWithin(minY + 1e-3, whole.y0, whole.y1);
    p.kx1 = pixels::ceilWithin(maxX - 1e-3, whole.x0, whole.x1);
    p.ky1 = pixels::ceilWithin(maxY - 1e-3, whole.y0, whole.y1);

    BlendFunc blend = q.blend;
    // Every texture here is premultiplied: the straight-alpha pair would multiply by
    // alpha twice and darken soft edges, so it means the premultiplied "over".
    if (blend == BlendFunc{gl::SRC_ALPHA, gl::ONE_MINUS_SRC_ALPHA}) blend = {gl::ONE, gl::ONE_MINUS_SRC_ALPHA};
    if (blend == BlendFunc{gl::ZERO, gl::ONE} && writeR_ && writeG_ && writeB_ && writeA_) return false;
    p.op = PIXMAN_OP_OVER;
    p.known = writeR_ && writeG_ && writeB_ && writeA_;
    if (blend == BlendFunc{gl::ONE, gl::ONE_MINUS_SRC_ALPHA})
        p.op = PIXMAN_OP_OVER;
    else if (blend == BlendFunc{gl::ZERO, gl::ONE_MINUS_SRC_ALPHA})
        p.op = PIXMAN_OP_OUT_REVERSE;
    else if (blend == BlendFunc{gl::ONE, gl::ONE})
        p.op = PIXMAN_OP_ADD;
    else
        p.known = false;
    p.blend = blend;
    // A fully transparent source changes nothing under these three.
    if (p.known && q.opacity == 0) return false;
    p.inv = inverse(toPix);
    if (!q.texture) return true;

    const Texture& tex = *q.texture;
    const Rect& s = q.source;
    const bool fx = q.flipX, fy = q.flipY != tex.rowsFromBottom();
    // Local points (y up) to the texture's own pixels (y down).
    Xf local;
    double ownW, ownH;  // the region the source occupies in the texture
    if (!q.sourceRotated) {
        const double kx = s.size.width / W, ky = s.size.height / H;
        local = {fx ? -kx : kx, 0, 0, fy ? ky : -ky, s.origin.x + (fx ? s.size.width : 0.0),
                 s.origin.y + (fy ? 0.0 : s.size.height)};
        ownW = s.size.width, ownH = s.size.height;
    } else {
        // Stored turned 90° clockwise: the quad's height runs along the texture's x.
        const double kv = s.size.height / H, ku = s.size.width / W;
        local = {0, fx ? -ku : ku, fy ? -kv : kv, 0, s.origin.x + (fy ? s.size.height : 0.0),
                 s.origin.y + (fx ? s.size.width : 0.0)};
        ownW = s.size.height, ownH = s.size.width;
    }
    const Vec2 sc = tex.storageScale();
    p.vx0 = clipInt(std::round(s.origin.x * sc.x));
    p.vy0 = clipInt(std::round(s.origin.y * sc.y));
    p.vx1 = clipInt(std::round((s.origin.x + ownW) * sc.x));
    p.vy1 = clipInt(std::round((s.origin.y + ownH) * sc.y));
    // Target pixels to the view's pixels.
    const Xf m = mul(Xf{sc.x, 0, 0, sc.y, -double(p.vx0), -double(p.vy0)}, mul(local, p.inv));
    p.m = m;

    constexpr double kLinearEps = 2e-5, kShiftEps = 2e-3;
    const bool identity = std::fabs(m.a - 1) < kLinearEps && std::fabs(m.d - 1) < kLinearEps &&
                          std::fabs(m.b) < kLinearEps && std::fabs(m.c) < kLinearEps;
    p.copy = identity && nearInt(m.tx, kShiftEps) && nearInt(m.ty, kShiftEps);
    p.snapped = m;
    // A picture shrunk to a speck maps each target pixel across more texels than fixed
    // point can say; it covers less than a pixel and is left out.
    for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty})
        if (!pixels::fitsFixed(v)) return false;
    if (p.copy) return true;
    // Flips and quarter turns at whole-pixel offsets still land pixel on pixel.
    const bool permutation = (isUnit(m.a, kLinearEps) && isUnit(m.d, kLinearEps) && std::fabs(m.b) < kLinearEps &&
                              std::fabs(m.c) < kLinearEps) ||
                             (isUnit(m.b, kLinearEps) && isUnit(m.c, kLinearEps) && std::fabs(m.a) < kLinearEps &&
                              std::fabs(m.d) < kLinearEps);
    const double cx = m.a * 0.5 + m.c * 0.5 + m.tx - 0.5, cy = m.b * 0.5 + m.d * 0.5 + m.ty - 0.5;
    p.exact = permutation && nearInt(cx, kShiftEps) && nearInt(cy, kShiftEps);
    if (p.exact) {
        auto snap = [](double v) { return std::round(v); };
        Xf& sn = p.snapped;
        sn = {snap(m.a), snap(m.b), snap(m.c), snap(m.d), 0, 0};
        sn.tx = std::round(cx) + 0.5 - (sn.a * 0.5 + sn.c * 0.5);
        sn.ty = std::round(cy) + 0.5 - (sn.b * 0.5 + sn.d * 0.5);
    }
    return true;
}

bool PixmanRenderer::coverBox(const Quad& q, PixelBox& out) const {
    // Only what "over" at full opacity, every channel written, lays down opaque: the
    // pixels under it then no longer count.
    if (targets_.size() != 1 || q.opacity != 255) return false;
    QuadPlan p;
    if (!planQuad(q, p) || !p.known || p.op != PIXMAN_OP_OVER) return false;
    const bool upright = std::fabs(p.toPix.b) < 1e-9 && std::fabs(p.toPix.c) < 1e-9;
    if (!q.texture) {
        if (!upright) return false;
        // The pixels whose centres the rectangle covers, as drawQuad fills them.
        const PixelBox box = drawable(screen_);
        out = {pixels::ceilWithin(p.minX - 0.5, box.x0, box.x1), pixels::ceilWithin(p.minY - 0.5, box.y0, box.y1),
               pixels::ceilWithin(p.maxX - 0.5, box.x0, box.x1), pixels::ceilWithin(p.maxY - 0.5, box.y0, box.y1)};
        return out.x0 < out.x1 && out.y0 < out.y1;
    }
    const Texture& tex = *q.texture;
    // A view reaching past the stored pixels reads transparent there.
    const int vw = p.vx1 - p.vx0, vh = p.vy1 - p.vy0;
    if (p.vx0 < 0 || p.vy0 < 0 || p.vx1 > tex.storedWidth() || p.vy1 > tex.storedHeight() || vw <= 0 || vh <= 0)
        return false;
    // The opaque part of the view, in the view's own pixels.
    int o[4];
    if (!tex.opaqueWithin(p.vx0, p.vy0, p.vx1, p.vy1, o)) return false;
    const int a0 = o[0] - p.vx0, b0 = o[1] - p.vy0, a1 = o[2] - p.vx0, b1 = o[3] - p.vy0;
    const Xf& m = p.m;
    if (p.copy) {
        const int dx = clipInt(std::round(m.tx)), dy = clipInt(std::round(m.ty));
        out = {std::max(p.x0, a0 - dx), std::max(p.y0, b0 - dy), std::min(p.x1, a1 - dx), std::min(p.y1, b1 - dy)};
        return out.x0 < out.x1 && out.y0 < out.y1;
    }
    // Filtered (or turned pixel on pixel): the pixels both of whose samples along each
    // axis fall inside the opaque part, less one for what fixed point rounds.
    auto inside = [](double k, double t, int from, int to, int& lo, int& hi) {
        // u = k (x + 0.5) + t must stay within [from + 0.5, to - 0.5].
        if (!(std::fabs(k) > 1e-9)) return false;
        double a = (from + 0.5 - t) / k - 0.5, b = (to - 0.5 - t) / k - 0.5;
        if (a > b) std::swap(a, b);
        if (!(b - a < 1e7)) return false;
        lo = clipInt(std::ceil(a)) + 1;
        hi = clipInt(std::floor(b));  // exclusive: the last inclusive one less one
        return lo < hi;
    };
    int x0, x1, y0, y1;
    const bool straight = std::fabs(m.b) < 1e-9 && std::fabs(m.c) < 1e-9;
    const bool turned = std::fabs(m.a) < 1e-9 && std::fabs(m.d) < 1e-9;
    if (straight) {
        if (!inside(m.a, m.tx, a0, a1, x0, x1) || !inside(m.d, m.ty, b0, b1, y0, y1)) return false;
    } else if (turned) {
        // Target x walks the view's rows, target y its columns.
        if (!inside(m.b, m.ty, b0, b1, x0, x1) || !inside(m.c, m.tx, a0, a1, y0, y1)) return false;
    } else {
        return false;
    }
    out = {std::max(p.x0, x0), std::max(p.y0, y0), std::min(p.x1, x1), std::min(p.y1, y1)};
    return out.x0 < out.x1 && out.y0 < out.y1;
}

void PixmanRenderer::drawQuad(const Quad& q) {
    if (q.texture && q.texture->isWrapping()) q.texture->settle();
    QuadPlan p;
    if (!planQuad(q, p)) return;
    RenderTarget& t = currentTarget();
    int x0 = p.x0, y0 = p.y0, x1 = p.x1, y1 = p.y1;
    const pixman_op_t op = p.op;
    const bool known = p.known;
    const double invArr[6] = {p.inv.a, p.inv.b, p.inv.c, p.inv.d, p.inv.tx, p.inv.ty};
    Quad general = q;
    general.blend = p.blend;

    if (!q.texture) {
        const uint32_t color = pixel::premultiplied(q.color, q.opacity);
        if (std::fabs(p.toPix.b) < 1e-9 && std::fabs(p.toPix.c) < 1e-9) {
            // Pixels whose centres the rectangle covers, as a GPU rasterises it.
            const PixelBox box = drawable(t);
            x0 = pixels::ceilWithin(p.minX - 0.5, box.x0, box.x1);
            x1 = pixels::ceilWithin(p.maxX - 0.5, box.x0, box.x1);
            y0 = pixels::ceilWithin(p.minY - 0.5, box.y0, box.y1);
            y1 = pixels::ceilWithin(p.maxY - 0.5, box.y0, box.y1);
            if (x0 >= x1 || y0 >= y1) return;
            setPixel(solidFill_, color);
            noteDrawn(x0, y0, x1, y1);
            if (known)
                pixman_image_composite32(op, solidFill_, nullptr, t.image(), 0, 0, 0, 0, x0, y0, x1 - x0, y1 - y0);
            else
                drawGeneral(general, t, solidFill_, nullptr, 0, 0, x0, y0, x1, y1, invArr);
            return;
        }
        const Xf toUnit = mul(Xf{1 / q.size.width, 0, 0, -1 / q.size.height, 0, 1}, p.inv);
        for (double v : {toUnit.a, toUnit.b, toUnit.c, toUnit.d, toUnit.tx, toUnit.ty})
            if (!pixels::fitsFixed(v)) return;
        setPixel(solidShape_, color);
        pixman_transform_t pt = toPixman(toUnit);
        pixman_image_set_transform(solidShape_, &pt);
        noteDrawn(x0, y0, x1, y1);
        if (known)
            pixman_image_composite32(op, solidShape_, nullptr, t.image(), x0, y0, 0, 0, x0, y0, x1 - x0, y1 - y0);
        else
            drawGeneral(general, t, solidShape_, nullptr, x0, y0, x0, y0, x1, y1, invArr);
        return;
    }

    const Texture& tex = *q.texture;
    bool componentAlpha = false;
    pixman_image_t* mask = tintMask(q, componentAlpha);
    pixman_image_t* src = nullptr;
    int srcX = x0, srcY = y0;
    bool fromCache = false;
    if (p.copy) {
        // The common case: a 1:1 copy, no filtering. Clip to the view as well.
        src = tex.view(p.vx0, p.vy0, p.vx1 - p.vx0, p.vy1 - p.vy0, false);
        if (!src) return;
        const int dx = clipInt(std::round(p.m.tx)), dy = clipInt(std::round(p.m.ty));
        x0 = std::max(x0, -dx), y0 = std::max(y0, -dy);
        x1 = std::min(x1, pixman_image_get_width(src) - dx), y1 = std::min(y1, pixman_image_get_height(src) - dy);
        if (x0 >= x1 || y0 >= y1) return;
        srcX = x0 + dx, srcY = y0 + dy;
    } else {
        src = tex.view(p.vx0, p.vy0, p.vx1 - p.vx0, p.vy1 - p.vy0, true);
        if (!src) return;
        pixman_transform_t pt = toPixman(p.snapped);
        pixman_image_set_transform(src, &pt);
        pixman_image_set_filter(src, p.exact ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr, 0);
        // A picture filtered the same way as last frame is copied from its resampling.
        const bool keepable = !p.exact && !tex.isWrapping();
        ResampleCache::Key key;
        if (keepable) {
            key.texture = tex.serial();
            key.vx0 = p.vx0, key.vy0 = p.vy0, key.vx1 = p.vx1, key.vy1 = p.vy1;
            const Xf& m = p.snapped;
            const double mm[6] = {m.a, m.b, m.c, m.d, m.tx, m.ty};
            std::copy(mm, mm + 6, key.m);
            // Made for the whole draw, whatever part of it is composited now.
            key.x0 = p.kx0, key.y0 = p.ky0, key.x1 = p.kx1, key.y1 = p.ky1;
            if (pixman_image_t* kept = resampled_.find(key, src)) {
                src = kept;
                srcX = x0 - p.kx0, srcY = y0 - p.ky0;
                fromCache = true;
            }
        }
        if (!fromCache && known && !p.exact) {
            filtered::Sampler sampler;
            if (!samplerFor(tex, p, sampler)) return;
            const uint32_t tint = tintOf(q);
            const filtered::Op fop = filteredOp(op);
            uint32_t* pixels = t.pixels();
            const int stride = t.strideBytes() / 4;
            // Only y changes from frame to frame (the squeeze animating): the picture's rows
            // stay mixed across, and each frame mixes two of them per target row. (Columns
            // on whole texels need no mixing across: their texels are read as they are.)
            if (keepable && filtered::best() == filtered::Kernel::Avx2 && !filtered::landsOnWholeColumns(pt))
                if (const filtered::ColumnMix* mix = resampled_.findColumns(key, sampler, pt)) {
                    mix->blend(pt, tint, fop, pixels, stride, y0, y1, x0, x1);
                    noteDrawn(x0, y0, x1, y1);
                    return;
                }
            // Stretched only in y: two texel rows mixed per target row, the same bits for
            // far less work.
            if (filtered::blendStretchedRows(sampler, pt, tint, fop, pixels, stride, x0, y0, x1, y1)) {
                noteDrawn(x0, y0, x1, y1);
                return;
            }
            // Any other scale or turn: the one-pass filtered blend gives pixman's bits
            // without its general bilinear path, which costs several times as much. (A
            // batch never gets here: drawQuads hands such quads to the blend itself.)
            run_.clear();
            run_.push_back({sampler, pt, tint, fop, x0, y0, x1, y1});
            drawFiltered(run_, t);
            run_.clear();
            return;
        }
    }

    const int w = x1 - x0, h = y1 - y0;
    noteDrawn(x0, y0, x1, y1);
    if (!known) {
        drawGeneral(general, t, src, mask, srcX, srcY, x0, y0, x1, y1, invArr);
    } else if (!componentAlpha) {
        pixman_image_composite32(op, src, mask, t.image(), srcX, srcY, 0, 0, x0, y0, w, h);
    } else {
        // A component-alpha mask would also tint the destination's share under "over";
        // GL tints only the source, so the tinted source is made first.
        ensureScratch(t.width(), t.height());
        pixman_image_composite32(PIXMAN_OP_SRC, src, mask, scratch_, srcX, srcY, 0, 0, x0, y0, w, h);
        pixman_image_composite32(op, scratch_, nullptr, t.image(), x0, y0, 0, 0, x0, y0, w, h);
    }
}


bool PixmanRenderer::samplerFor(const Texture& tex, const QuadPlan& p, filtered::Sampler& out) {
    const int sw = tex.storedWidth(), sh = tex.storedHeight();
    // The view, clipped to the stored pixels as Texture::view clips it.
    const int vx = std::clamp(p.vx0, 0, sw), vy = std::clamp(p.vy0, 0, sh);
    const int vw = std::clamp(p.vx1 - p.vx0, 0, sw - vx), vh = std::clamp(p.vy1 - p.vy0, 0, sh - vy);
    if (vw == 0 || vh == 0) return false;
    pixman_image_t* img = tex.storedImage();
    const int stride = pixman_image_get_stride(img) / 4;
    out = {reinterpret_cast<const uint32_t*>(pixman_image_get_data(img)) + static_cast<size_t>(vy) * stride + vx,
           stride, vw, vh, PIXMAN_FORMAT_A(pixman_image_get_format(img)) ? 0u : 0xff000000u, tex.hasReadMargin(),
           tex.isOpaque()};
    return true;
}

int PixmanRenderer::prepareFiltered(const Quad& q, FilteredQuad& f) const {
    if (!q.texture) return -1;
    QuadPlan p;
    if (!planQuad(q, p)) return 0;
    // Copies and pixel-exact turns are pixman's cheapest composites already; other
    // blend pairs and colour masks need the exact per-pixel blend.
    if (!p.known || p.copy || p.exact) return -1;
    if (!samplerFor(*q.texture, p, f.sampler)) return 0;
    f.toTexture = toPixman(p.snapped);
    f.tint = tintOf(q);
    f.op = filteredOp(p.op);
    f.x0 = p.x0, f.y0 = p.y0, f.x1 = p.x1, f.y1 = p.y1;
    return 1;
}

void PixmanRenderer::drawFiltered(const std::vector<FilteredQuad>& run, RenderTarget& t) {
    if (run.empty()) return;
    for (const FilteredQuad& f : run) noteDrawn(f.x0, f.y0, f.x1, f.y1);
    struct Job {
        const std::vector<FilteredQuad>& run;
        uint32_t* pixels;
        int stride;
    } job{run, t.pixels(), t.strideBytes() / 4};
    // One pointer captured: handed over as a std::function, it needs no allocation.
    auto rows = [j = &job](int, int y0, int y1) {
        for (const FilteredQuad& f : j->run) {
            const int a = std::max(f.y0, y0), b = std::min(f.y1, y1);
            if (a < b) filtered::blend(f.sampler, f.toTexture, f.tint, f.op, j->pixels, j->stride, f.x0, a, f.x1, b);
        }
    };
    // Worth sharing out only when there is much to draw (a dense burst); the bands are
    // cut where each holds about the same number of pixels.
    constexpr double kBandedPixels = 200000;
    RowBands& bands = RowBands::instance();
    double area = 0;
    for (const FilteredQuad& f : run) area += double(f.x1 - f.x0) * (f.y1 - f.y0);
    if (bands.helpers() == 0 || area < kBandedPixels) {
        rows(0, 0, t.height());
        return;
    }
    rowWeights_.assign(static_cast<size_t>(t.height()) + 1, 0);
    for (const FilteredQuad& f : run) {
        rowWeights_[f.y0] += f.x1 - f.x0;
        rowWeights_[f.y1] -= f.x1 - f.x0;
    }
    // A few bands a thread, taken in turn, even out what the estimate misses.
    const int count = 4 * (bands.helpers() + 1);
    bandCuts_.assign(1, 0);
    double sum = 0, width = 0;
    for (int y = 0; y < t.height() && static_cast<int>(bandCuts_.size()) < count; ++y) {
        width += rowWeights_[y];
        sum += width;
        if (sum >= area * static_cast<double>(bandCuts_.size()) / count) bandCuts_.push_back(y + 1);
    }
    bandCuts_.push_back(t.height());
    bands.run(bandCuts_, rows);
}

void PixmanRenderer::drawQuads(const Quad* quads, size_t count) {
    if (!quads) return;
    // Owed render-texture pixels are made first: making them draws, and the runs below
    // must not be drawn into meanwhile.
    for (size_t i = 0; i < count; ++i)
        if (quads[i].texture && quads[i].texture->isWrapping()) quads[i].texture->settle();
    RenderTarget& t = currentTarget();
    // Runs of quads for the filtered blend, each drawn before the quad that ends it.
    run_.clear();
    for (size_t i = 0; i < count; ++i) {
        FilteredQuad f;
        const int ready = prepareFiltered(quads[i], f);
        if (ready > 0) {
            run_.push_back(f);
        } else if (ready < 0) {
            drawFiltered(run_, t);
            run_.clear();
            drawQuad(quads[i]);
        }
    }
    drawFiltered(run_, t);
    run_.clear();
}

void PixmanRenderer::drawGeneral(const Quad& q, RenderTarget& t, pixman_image_t* src, pixman_image_t* mask, int srcX,
                                 int srcY, int x0, int y0, int x1, int y1, const double inv[6]) {
    ensureScratch(t.width(), t.height());
    pixman_image_composite32(PIXMAN_OP_SRC, src, mask, scratch_, srcX, srcY, 0, 0, x0, y0, x1 - x0, y1 - y0);
    const double W = q.size.width, H = q.size.height;
    const uint32_t keep = (writeR_ ? 0u : 0x00ff0000u) | (writeG_ ? 0u : 0x0000ff00u) | (writeB_ ? 0u : 0x000000ffu) |
                          (writeA_ ? 0u : 0xff000000u);
    const int sstride = pixman_image_get_stride(scratch_) / 4, dstride = t.strideBytes() / 4;
    uint32_t* sbits = reinterpret_cast<uint32_t*>(pixman_image_get_data(scratch_));
    uint32_t* dbits = t.pixels();
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // Only pixels whose centres the quad covers are blended, as a GPU would.
            const double px = x + 0.5, py = y + 0.5;
            const double u = inv[0] * px + inv[2] * py + inv[4], v = inv[1] * px + inv[3] * py + inv[5];
            if (u < 0 || u >= W || v < 0 || v >= H) continue;
            const uint32_t sp = sbits[static_cast<size_t>(y) * sstride + x];
            uint32_t& dp = dbits[static_cast<size_t>(y) * dstride + x];
            dp = (dp & keep) | (pixel::blendExact(q.blend, sp, dp) & ~keep);
        }
    }
}

}  // namespace tw
