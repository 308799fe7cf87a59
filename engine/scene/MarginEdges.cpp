#include "engine/scene/MarginEdges.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/base/FloatClip.h"
#include "engine/scene/Stage.h"

namespace tw {
namespace {

// An edge's texels repeated `rows` times down (or `columns` times across): stored
// pixels of `tex` from [x0, x1) x [y0, y1), each row a copy of row `row` (or each column
// of column `column`) when that is set.
Texture* repeatedEdge(const Texture& tex, int x0, int y0, int x1, int y1, int row, int column, int width, int height) {
    pixman_image_t* src = tex.storedImage();
    const pixman_format_code_t format = pixman_image_get_format(src);
    pixman_image_t* img = pixman_image_create_bits(format, width, height, nullptr, 0);
    if (!img) return nullptr;
    const auto* bits = reinterpret_cast<const uint32_t*>(pixman_image_get_data(src));
    const int stride = pixman_image_get_stride(src) / 4;
    auto* out = reinterpret_cast<uint32_t*>(pixman_image_get_data(img));
    const int ostride = pixman_image_get_stride(img) / 4;
    for (int y = 0; y < height; ++y) {
        const int sy = row >= 0 ? row : std::clamp(y0 + y, y0, y1 - 1);
        for (int x = 0; x < width; ++x) {
            const int sx = column >= 0 ? column : std::clamp(x0 + x, x0, x1 - 1);
            out[static_cast<size_t>(y) * ostride + x] = bits[static_cast<size_t>(sy) * stride + sx];
        }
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

Texture* MarginEdges::edgeTexture(Side side, const Texture& tex, int x0, int y0, int x1, int y1, int row, int column,
                                  int width, int height) {
    Edge& e = edges_[side];
    if (!e.texture || e.serial != tex.serial() || e.x0 != x0 || e.y0 != y0 || e.x1 != x1 || e.y1 != y1 ||
        e.row != row || e.column != column || e.width != width || e.height != height) {
        e = Edge{RefPtr<Texture>::retain(repeatedEdge(tex, x0, y0, x1, y1, row, column, width, height)), tex.serial(),
                 x0, y0, x1, y1, row, column, width, height};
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
    const double bx0 = std::min(xa, xb), bx1 = std::max(xa, xb), by0 = std::min(ya, yb), by1 = std::max(ya, yb);
    const Rect v = fit.visible();
    // Half a pixel short of an edge still reaches it.
    const double eps = 0.5 / fit.scale;
    const bool left = bx0 <= eps && v.minX() < bx0 && bx1 > v.minX();
    const bool right = bx1 >= fit.window.width - eps && v.maxX() > bx1 && bx0 < v.maxX();
    const bool bottom = by0 <= eps && v.minY() < by0 && by1 > v.minY();
    const bool top = by1 >= fit.window.height - eps && v.maxY() > by1 && by0 < v.maxY();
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
    const double perX = (vx1 - vx0) / (bx1 - bx0), perY = (vy1 - vy0) / (by1 - by0);

    // Strips above and below run along the picture's columns, in its own order.
    auto rows = [&](Side side, int row, double y0, double y1) {
        Texture* t = edgeTexture(side, tex, vx0, 0, vx1, 0, row, -1, vx1 - vx0, texelsFor(y1 - y0, perY));
        if (!t) return;
        Quad s;
        strip(s, bx0, y0, bx1, y1);
        s.texture = t;
        s.source = Rect({0, 0}, t->contentSize());
        s.size = {static_cast<float>(W), 1};
        s.transform = {m.a, 0, 0, static_cast<float>(y1 - y0), m.tx, static_cast<float>(y0)};
        s.flipX = q.flipX;
        r.drawQuad(s);
    };
    auto columns = [&](Side side, int column, double x0, double x1) {
        Texture* t = edgeTexture(side, tex, 0, vy0, 0, vy1, -1, column, texelsFor(x1 - x0, perX), vy1 - vy0);
        if (!t) return;
        Quad s;
        strip(s, x0, by0, x1, by1);
        s.texture = t;
        s.source = Rect({0, 0}, t->contentSize());
        s.size = {1, static_cast<float>(H)};
        s.transform = {static_cast<float>(x1 - x0), 0, 0, m.d, static_cast<float>(x0), m.ty};
        s.flipY = fy;
        r.drawQuad(s);
    };
    auto corner = [&](Side side, int column, int row, double x0, double y0, double x1, double y1) {
        Texture* t = edgeTexture(side, tex, 0, 0, 0, 0, row, column, texelsFor(x1 - x0, perX), texelsFor(y1 - y0, perY));
        if (!t) return;
        Quad s;
        strip(s, x0, y0, x1, y1);
        s.texture = t;
        s.source = Rect({0, 0}, t->contentSize());
        r.drawQuad(s);
    };
    if (bottom) rows(Bottom, bottomRow, v.minY(), by0);
    if (top) rows(Top, topRow, by1, v.maxY());
    if (left) columns(Left, leftColumn, v.minX(), bx0);
    if (right) columns(Right, rightColumn, bx1, v.maxX());
    if (bottom && left) corner(BottomLeft, leftColumn, bottomRow, ex0, v.minY(), bx0, by0);
    if (bottom && right) corner(BottomRight, rightColumn, bottomRow, bx1, v.minY(), ex1, by0);
    if (top && left) corner(TopLeft, leftColumn, topRow, ex0, by1, bx0, v.maxY());
    if (top && right) corner(TopRight, rightColumn, topRow, bx1, by1, ex1, v.maxY());
}

}  // namespace tw
