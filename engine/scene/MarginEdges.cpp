#include "engine/scene/MarginEdges.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/base/FloatClip.h"
#include "engine/scene/Stage.h"

namespace tw {
namespace {

// One channel of a premultiplied pixel.
inline unsigned channel(uint32_t p, int shift) { return (p >> shift) & 0xffu; }

// `line` with what is narrower than a `radius` either way taken out (each channel the
// median of the texels within `radius`): a speck on an edge (a star in a sky, a cord)
// then fades into what surrounds it instead of becoming a streak, and broad shades of
// the edge go on as they are.
std::vector<uint32_t> softened(const std::vector<uint32_t>& line, int radius) {
    const int n = static_cast<int>(line.size());
    std::vector<uint32_t> out(line.size());
    std::vector<uint8_t> window(static_cast<size_t>(2 * radius + 1));
    for (int i = 0; i < n; ++i) {
        uint32_t p = 0;
        for (int c = 0; c < 4; ++c) {
            for (int k = -radius; k <= radius; ++k)
                window[static_cast<size_t>(k + radius)] =
                    static_cast<uint8_t>(channel(line[std::clamp(i + k, 0, n - 1)], c * 8));
            std::nth_element(window.begin(), window.begin() + radius, window.end());
            p |= static_cast<uint32_t>(window[static_cast<size_t>(radius)]) << (c * 8);
        }
        out[static_cast<size_t>(i)] = p;
    }
    return out;
}

// a + (b - a) * k / 256, channel by channel (premultiplied pixels mix so).
uint32_t mix(uint32_t a, uint32_t b, unsigned k) {
    uint32_t p = 0;
    for (int c = 0; c < 4; ++c) {
        const int ca = static_cast<int>(channel(a, c * 8)), cb = static_cast<int>(channel(b, c * 8));
        p |= static_cast<uint32_t>(ca + ((cb - ca) * static_cast<int>(k) + 128) / 256) << (c * 8);
    }
    return p;
}

// An edge carried on across a margin, `width` x `height` stored texels. A strip along
// the picture's columns (`row` set) repeats the stored row `row` over columns [x0, x1);
// a strip along its rows (`column` set) the stored column over rows [y0, y1); a corner
// (both set) is that one texel. The first row or column (the last, when `nearLast`)
// lies against the picture: there the edge is as it is, and over `fade` texels it turns
// into the edge softened.
Texture* repeatedEdge(const Texture& tex, int x0, int y0, int x1, int y1, int row, int column, int width,
                      int height, int fade, bool nearLast) {
    pixman_image_t* src = tex.storedImage();
    const pixman_format_code_t format = pixman_image_get_format(src);
    pixman_image_t* img = pixman_image_create_bits(format, width, height, nullptr, 0);
    if (!img) return nullptr;
    const auto* bits = reinterpret_cast<const uint32_t*>(pixman_image_get_data(src));
    const int stride = pixman_image_get_stride(src) / 4;
    auto* out = reinterpret_cast<uint32_t*>(pixman_image_get_data(img));
    const int ostride = pixman_image_get_stride(img) / 4;
    auto at = [&](int x, int y) { return bits[static_cast<size_t>(y) * stride + x]; };
    auto put = [&](int x, int y, uint32_t p) { out[static_cast<size_t>(y) * ostride + x] = p; };
    const bool along = row >= 0 && column < 0, across = column >= 0 && row < 0;
    if (along || across) {
        // The edge as a line, and how far from the picture each texel of the strip lies.
        std::vector<uint32_t> line(static_cast<size_t>(along ? width : height));
        for (size_t i = 0; i < line.size(); ++i)
            line[i] = along ? at(std::clamp(x0 + static_cast<int>(i), x0, x1 - 1), row)
                            : at(column, std::clamp(y0 + static_cast<int>(i), y0, y1 - 1));
        const std::vector<uint32_t> soft = softened(line, std::max(1, fade / 3));
        const int depth = along ? height : width;
        for (int d = 0; d < depth; ++d) {
            const unsigned k = fade > 0 ? static_cast<unsigned>(std::min(256, d * 256 / fade)) : 256;
            const int at = nearLast ? depth - 1 - d : d;
            for (size_t i = 0; i < line.size(); ++i) {
                const uint32_t p = mix(line[i], soft[i], k);
                if (along)
                    put(static_cast<int>(i), at, p);
                else
                    put(at, static_cast<int>(i), p);
            }
        }
    } else {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) put(x, y, at(column, row));
    }
    const Vec2 sc = tex.storageScale();
    Texture* t = Texture::createFromStored(img, {width / sc.x, height / sc.y}, sc, tex.isOpaque());
    pixman_image_unref(img);
    return t;
}

// Stored texels for `points` window points at `perPoint` texels a point: enough that a
// strip is sampled as densely as the picture it continues, and never fewer than three.
int texelsFor(double points, double perPoint) {
    const double n = std::ceil(points * perPoint - 1e-3);
    return std::clamp(clipInt(n), 3, 8192);
}

}  // namespace

Texture* MarginEdges::edgeTexture(Side side, const Texture& tex, int x0, int y0, int x1, int y1, int row,
                                  int column, int width, int height, int fade) {
    Edge& e = edges_[side];
    // Every row (or column) repeated is the same: a larger one serves a smaller strip, so
    // a picture that moves (a margin that grows and shrinks) does not make one a frame.
    const bool same = e.texture && e.serial == tex.serial() && e.x0 == x0 && e.y0 == y0 && e.x1 == x1 &&
                      e.y1 == y1 && e.row == row && e.column == column && e.fade == fade;
    const bool fits = same && (row < 0 || e.height >= height) && (column < 0 || e.width >= width) &&
                      (row >= 0 || e.height == height) && (column >= 0 || e.width == width);
    if (!fits) {
        // Some room to grow, for a picture on its way.
        const int w = column >= 0 ? width + width / 4 : width, h = row >= 0 ? height + height / 4 : height;
        // Above and to the left of the picture, the texels against it come last: strips
        // are drawn unflipped (a copy stays a copy) and cut from that end.
        const bool nearLast = side == Top || side == Left;
        e = Edge{
            RefPtr<Texture>::retain(repeatedEdge(tex, x0, y0, x1, y1, row, column, w, h, fade, nearLast)),
            tex.serial(),
            x0,
            y0,
            x1,
            y1,
            row,
            column,
            w,
            h,
            fade};
    }
    return e.texture.get();
}

void MarginEdges::draw(Renderer& r, const Quad& q) {
    if (!Stage::exists()) return;
    const ViewFit& fit = Stage::instance().viewFit();
    if (!fit.hasMargins()) return;
    const AffineTransform& m = q.transform;
    if (std::fabs(m.b) > 1e-6f || std::fabs(m.c) > 1e-6f || q.sourceRotated) return;
    const double W = q.size.width, H = q.size.height;
    if (!(W > 0) || !(H > 0) || !(std::fabs(m.a) > 1e-9f) || !(std::fabs(m.d) > 1e-9f)) return;
    const double xa = m.tx, xb = m.tx + double(m.a) * W, ya = m.ty, yb = m.ty + double(m.d) * H;
    const double bx0 = std::min(xa, xb), bx1 = std::max(xa, xb), by0 = std::min(ya, yb),
                 by1 = std::max(ya, yb);
    const Rect v = fit.visible();
    // Half a pixel short of an edge still reaches it.
    const double eps = 0.5 / fit.scale;
    // A margin of less than half a pixel beyond the picture needs nothing.
    const bool left = bx0 <= eps && v.minX() < bx0 - eps && bx1 > v.minX();
    const bool right = bx1 >= fit.window.width - eps && v.maxX() > bx1 + eps && bx0 < v.maxX();
    const bool bottom = by0 <= eps && v.minY() < by0 - eps && by1 > v.minY();
    const bool top = by1 >= fit.window.height - eps && v.maxY() > by1 + eps && by0 < v.maxY();
    if (!left && !right && !bottom && !top) return;
    // Pieces beside the picture, and the corners beyond both of its edges.
    const double ex0 = left ? v.minX() : bx0, ex1 = right ? v.maxX() : bx1;

    auto strip = [&](Quad& s, double x0, double y0, double x1, double y1) {
        s.color = q.color;
        s.opacity = q.opacity;
        s.blend = q.blend;
        s.size = {1, 1};
        s.transform = {static_cast<float>(x1 - x0), 0, 0, static_cast<float>(y1 - y0), static_cast<float>(x0),
                       static_cast<float>(y0)};
    };
    if (!q.texture) {
        // A solid rectangle simply goes on: the strips around it, corners in the rows.
        auto solid = [&](double x0, double y0, double x1, double y1) {
            if (!(x1 > x0) || !(y1 > y0)) return;
            Quad s;
            strip(s, x0, y0, x1, y1);
            r.drawQuad(s);
        };
        if (bottom) solid(ex0, v.minY(), ex1, by0);
        if (top) solid(ex0, by1, ex1, v.maxY());
        if (left) solid(v.minX(), by0, bx0, by1);
        if (right) solid(bx1, by0, v.maxX(), by1);
        return;
    }

    const Texture& tex = *q.texture;
    // Render textures change under us, and the placeholder has nothing to carry on.
    if (tex.isWrapping() || tex.isPlaceholder()) return;
    // The stored texels the quad shows, as the renderers cut them.
    const Vec2 sc = tex.storageScale();
    const Rect& src = q.source;
    const int sw = tex.storedWidth(), sh = tex.storedHeight();
    const int vx0 = std::clamp(clipInt(std::round(src.origin.x * sc.x)), 0, sw);
    const int vy0 = std::clamp(clipInt(std::round(src.origin.y * sc.y)), 0, sh);
    const int vx1 = std::clamp(clipInt(std::round((src.origin.x + src.size.width) * sc.x)), vx0, sw);
    const int vy1 = std::clamp(clipInt(std::round((src.origin.y + src.size.height) * sc.y)), vy0, sh);
    if (vx1 <= vx0 || vy1 <= vy0) return;
    // Which stored column lies at the box's left and which row at its bottom: local x
    // runs with window x unless scaled negatively, flips turn texels round, and stored
    // rows run top-down unless the texture's rows count from the bottom.
    const bool fy = q.flipY != tex.rowsFromBottom();
    const int leftColumn = ((m.a > 0) != q.flipX) ? vx0 : vx1 - 1;
    const int rightColumn = leftColumn == vx0 ? vx1 - 1 : vx0;
    const int bottomRow = ((m.d > 0) != fy) ? vy1 - 1 : vy0;
    const int topRow = bottomRow == vy0 ? vy1 - 1 : vy0;
    // Stored texels per window point across and up, as the picture is drawn.
    // (Never more than the frame has pixels: a picture squeezed flat has its strips no
    // denser than the frame they cover.)
    const double perX = std::min<double>((vx1 - vx0) / (bx1 - bx0), fit.scale);
    const double perY = std::min<double>((vy1 - vy0) / (by1 - by0), fit.scale);
    // How far into the margin the edge takes to soften, in window points.
    constexpr double kFadePoints = 24;
    // In frame pixels: a picture whose scale changes frame by frame (squeezed for a
    // banner) keeps its strips.
    const int fadeX = clipInt(std::round(kFadePoints * fit.scale)), fadeY = fadeX;

    // Strips above and below run along the picture's columns, in its own order.
    // A strip lands on whole frame pixels along the picture's edge: a picture gliding by
    // (a road) is filtered to its fraction of a pixel, but its strip, every row alike,
    // is then copied instead of filtered, half a pixel from it at most.
    auto snapX = [&](float x) {
        return static_cast<float>((std::round(double(x) * fit.scale + fit.offset.x) - fit.offset.x) /
                                  fit.scale);
    };
    auto snapY = [&](float y) {
        return static_cast<float>((std::round(double(y) * fit.scale + fit.offset.y) - fit.offset.y) /
                                  fit.scale);
    };
    // The part of an edge texture a strip of w x h texels samples: the end against the
    // picture (the far end of a texture made for a deeper margin is left out).
    auto part = [&](Side side, const Texture& t, int w, int h) {
        const double x = side == Left ? t.storedWidth() - w : 0, y = side == Top ? t.storedHeight() - h : 0;
        return Rect(static_cast<float>(x / sc.x), static_cast<float>(y / sc.y), w / sc.x, h / sc.y);
    };
    auto rows = [&](Side side, int row, double y0, double y1) {
        const int n = texelsFor(y1 - y0, perY);
        Texture* t = edgeTexture(side, tex, vx0, 0, vx1, 0, row, -1, vx1 - vx0, n, fadeY);
        if (!t) return;
        Quad s;
        strip(s, bx0, y0, bx1, y1);
        s.texture = t;
        s.source = part(side, *t, vx1 - vx0, n);
        s.size = {static_cast<float>(W), 1};
        s.transform = {m.a, 0, 0, static_cast<float>(y1 - y0), snapX(m.tx), static_cast<float>(y0)};
        s.flipX = q.flipX;
        r.drawQuad(s);
    };
    auto columns = [&](Side side, int column, double x0, double x1) {
        const int n = texelsFor(x1 - x0, perX);
        Texture* t = edgeTexture(side, tex, 0, vy0, 0, vy1, -1, column, n, vy1 - vy0, fadeX);
        if (!t) return;
        Quad s;
        strip(s, x0, by0, x1, by1);
        s.texture = t;
        s.source = part(side, *t, n, vy1 - vy0);
        s.size = {1, static_cast<float>(H)};
        s.transform = {static_cast<float>(x1 - x0), 0, 0, m.d, static_cast<float>(x0), snapY(m.ty)};
        s.flipY = fy;
        r.drawQuad(s);
    };
    auto corner = [&](Side side, int column, int row, double x0, double y0, double x1, double y1) {
        const int w = texelsFor(x1 - x0, perX), h = texelsFor(y1 - y0, perY);
        Texture* t = edgeTexture(side, tex, 0, 0, 0, 0, row, column, w, h, 0);
        if (!t) return;
        Quad s;
        strip(s, x0, y0, x1, y1);
        s.texture = t;
        s.source = part(side, *t, w, h);
        r.drawQuad(s);
    };
    // Each strip as deep as a whole number of texels at the picture's own density, so it
    // maps onto the frame as the picture does (a picture copied pixel for pixel has its
    // strips copied so too); what reaches past the frame is cut off there.
    auto deep = [](double points, double perPoint) { return texelsFor(points, perPoint) / perPoint; };
    // Each strip also lies over the picture's outermost pixel: where the window's edge
    // falls inside a pixel, picture and strip each cover only part of it, and the clear
    // colour would show through between them as a thin line.
    const double over = 1.0 / fit.scale;
    const double b0 = by0 + over, b1 = by1 - over, l0 = bx0 + over, r1 = bx1 - over;
    if (bottom) rows(Bottom, bottomRow, b0 - deep(b0 - v.minY(), perY), b0);
    if (top) rows(Top, topRow, b1, b1 + deep(v.maxY() - b1, perY));
    if (left) columns(Left, leftColumn, l0 - deep(l0 - v.minX(), perX), l0);
    if (right) columns(Right, rightColumn, r1, r1 + deep(v.maxX() - r1, perX));
    if (bottom && left) corner(BottomLeft, leftColumn, bottomRow, ex0, v.minY(), bx0, by0);
    if (bottom && right) corner(BottomRight, rightColumn, bottomRow, bx1, v.minY(), ex1, by0);
    if (top && left) corner(TopLeft, leftColumn, topRow, ex0, by1, bx0, v.maxY());
    if (top && right) corner(TopRight, rightColumn, topRow, bx1, by1, ex1, v.maxY());
}

}  // namespace tw
