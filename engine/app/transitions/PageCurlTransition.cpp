#include "engine/app/transitions/PageCurlTransition.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/render/PixmanRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"

namespace tw {
namespace {
constexpr float kPi = 3.14159265358979f;

struct Corner {
    double x, y;
};

// The pixels whose centres lie in the triangle, row by row, by the software renderer's
// own rule and arithmetic, so that what is found covered here is what it covers.
template <class F>
void eachSpan(const Corner tri[3], int w, int h, F&& f) {
    Corner c[3] = {tri[0], tri[1], tri[2]};
    std::sort(c, c + 3, [](const Corner& p, const Corner& q) { return p.y < q.y || (p.y == q.y && p.x < q.x); });
    auto edgeX = [](const Corner& p, const Corner& q, double y) { return p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y); };
    const int yStart = std::max(0, static_cast<int>(std::ceil(c[0].y - 0.5)));
    const int yEnd = std::min(h, static_cast<int>(std::ceil(c[2].y - 0.5)));
    for (int y = yStart; y < yEnd; ++y) {
        const double yc = y + 0.5;
        const double xLong = edgeX(c[0], c[2], yc);
        const double xShort = yc < c[1].y ? edgeX(c[0], c[1], yc) : edgeX(c[1], c[2], yc);
        const double xl = std::min(xLong, xShort), xr = std::max(xLong, xShort);
        const int xa = std::max(0, static_cast<int>(std::ceil(xl - 0.5)));
        const int xb = std::min(w, static_cast<int>(std::ceil(xr - 0.5)));
        if (xa < xb && !f(y, xa, xb)) return;
    }
}
}

TransitionPageCurl::TransitionPageCurl() : mesh_(GridMesh::Kind::Vertices, {16, 24}, shownArea().size) {}

TransitionPageCurl* TransitionPageCurl::create(float duration, Scene* incoming, bool backwards) {
    auto* t = finishCreate(new TransitionPageCurl(), duration, incoming);
    if (t) t->backwards_ = backwards;
    return t;
}

void TransitionPageCurl::bend(float t) {
    const Size win = mesh_.area();
    const float len = std::max(1.0f, std::hypot(win.width, win.height));
    // Across the page from its top-left corner to its bottom-right one.
    const Vec2 d{win.width / len, -win.height / len};
    const float along0 = -win.height * win.height / len;  // the top-left corner
    const float along1 = win.width * win.width / len;     // the bottom-right corner
    const float radius = len / 12;
    // The fold line starts at the corner and ends far enough past the opposite one that
    // the whole page, rolled over, lies outside the window.
    const float fold = along1 + (along0 - kPi * radius - along1) * t;
    const GridSize g = mesh_.size();
    for (int j = 0; j <= g.rows; ++j)
        for (int i = 0; i <= g.cols; ++i) {
            const Vec3 o = mesh_.originalVertex(i, j);
            const float c = o.x * d.x + o.y * d.y;
            const float u = c - fold;
            if (u <= 0) {
                mesh_.setVertex(i, j, o);
                continue;
            }
            const float theta = u / radius;
            float moved, z;
            if (theta <= kPi) {
                moved = fold + radius * std::sin(theta);
                z = radius * (1 - std::cos(theta));
            } else {
                moved = fold - (u - kPi * radius);
                z = 2 * radius;
            }
            mesh_.setVertex(i, j, {o.x + (moved - c) * d.x, o.y + (moved - c) * d.y, z});
        }
}

void TransitionPageCurl::drawTransition(Renderer& r, const AffineTransform& parentToWorld, float t) {
    if (t >= 1) return in_->visit(r, parentToWorld);
    // Forwards the old page rolls away over the new one; backwards the new page rolls in
    // over the old one (the same curl, run the other way).
    Scene* under = backwards_ ? out_ : in_;
    Scene* page = backwards_ ? in_ : out_;
    if (under) under->visit(r, parentToWorld);
    if (!page) return;
    bend(backwards_ ? 1 - t : t);
    picture_.capture(r, page);
    MarginsOpen margins(r, true);
    drawPage(r, onShownArea(parentToWorld));
}

void TransitionPageCurl::drawPage(Renderer& r, const AffineTransform& toWorld) {
    // The grid's own drawing, step for step (the same pieces, order, projection and
    // triangles), so that what is left shows exactly what the grid would show.
    const GridMesh::Source source = picture_.meshSource();
    const Size area = mesh_.area();
    if (!source.texture || area.width <= 0 || area.height <= 0) return;
    const Rect& sr = source.rect;
    auto src = [&](float x, float y) -> Vec2 {
        const float u = x / area.width, v = y / area.height;
        return {sr.origin.x + u * sr.size.width, sr.origin.y + (source.rowsFromBottom ? v : 1 - v) * sr.size.height};
    };
    const float eye = mesh_.eyeDistance();
    auto project = [&](const Vec3& v) -> Vec2 {
        if (v.z == 0) return {v.x, v.y};
        const float cx = area.width / 2, cy = area.height / 2;
        const float k = eye / std::max(eye - v.z, eye * 0.05f);
        return {cx + (v.x - cx) * k, cy + (v.y - cy) * k};
    };
    const GridSize g = mesh_.size();
    pieces_.clear();
    bool raised = false;
    for (int j = 0; j < g.rows; ++j)
        for (int i = 0; i < g.cols; ++i) {
            Piece p;
            const int corners[4][2] = {{i, j}, {i + 1, j}, {i, j + 1}, {i + 1, j + 1}};
            p.depth = 0;
            for (int k = 0; k < 4; ++k) {
                p.c[k] = mesh_.vertex(corners[k][0], corners[k][1]);
                const Vec3 o = mesh_.originalVertex(corners[k][0], corners[k][1]);
                p.s[k] = src(o.x, o.y);
                p.depth += p.c[k].z;
            }
            raised = raised || p.depth != 0;
            pieces_.push_back(p);
        }
    order_.resize(pieces_.size());
    std::iota(order_.begin(), order_.end(), 0u);
    if (raised)
        std::stable_sort(order_.begin(), order_.end(),
                         [&](uint32_t a, uint32_t b) { return pieces_[a].depth < pieces_[b].depth; });
    front_.clear(), back_.clear(), backPiece_.clear();
    auto emit = [&](uint32_t n, int a, int b, int c) {
        const Piece& p = pieces_[n];
        Vec2 q[3] = {project(p.c[a]), project(p.c[b]), project(p.c[c])};
        const float cross = (q[1].x - q[0].x) * (q[2].y - q[0].y) - (q[2].x - q[0].x) * (q[1].y - q[0].y);
        const bool backFacing = cross < 0;
        auto& out = backFacing ? back_ : front_;
        const int idx[3] = {a, b, c};
        for (int k = 0; k < 3; ++k) out.push_back({toWorld.apply(q[k]), p.s[idx[k]]});
        if (backFacing) backPiece_.push_back(n);
    };
    for (uint32_t n : order_) {
        emit(n, 0, 1, 3);
        emit(n, 0, 3, 2);
    }
    dropHiddenFront(r, *source.texture);

    GridMesh::Look look;
    look.backColor = {222, 222, 222};
    auto submit = [&](const std::vector<MeshVertex>& v, Color3B color, bool smooth) {
        if (v.empty()) return;
        TriangleMesh m;
        m.texture = source.texture;
        m.vertices = v.data();
        m.triangleCount = v.size() / 3;
        m.triangleOpacity = nullptr;
        m.color = color;
        m.opacity = look.opacity;
        m.blend = look.blend;
        // Turned-over pieces are seen only in motion: unfiltered is enough for them.
        m.smooth = smooth;
        r.drawTriangles(m);
    };
    submit(front_, look.color, true);
    submit(back_, look.backColor, false);
}

void TransitionPageCurl::dropHiddenFront(Renderer& r, const Texture& texture) {
    // Only the software renderer's coverage rule is known here; any other draws it all.
    auto* pixman = dynamic_cast<PixmanRenderer*>(&r);
    if (!pixman || back_.empty() || front_.empty()) return;
    const RenderTarget& target = pixman->currentTarget();
    const int W = target.width(), H = target.height();
    const AffineTransform P = target.pointsToPixels();
    auto toPixels = [&](const MeshVertex* v, Corner c[3]) {
        for (int k = 0; k < 3; ++k) {
            const double x = double(P.a) * v[k].position.x + double(P.c) * v[k].position.y + P.tx;
            const double y = double(P.b) * v[k].position.x + double(P.d) * v[k].position.y + P.ty;
            // Through 16.16 fixed point and back, as the renderer keeps its corners.
            c[k] = {pixman_fixed_to_double(pixman_double_to_fixed(x)), pixman_fixed_to_double(pixman_double_to_fixed(y))};
        }
    };

    // A back piece hides what is under it only where every texel it may fetch is opaque
    // (unfiltered, so the texels within its source corners and one beyond).
    pixman_image_t* img = texture.storedImage();
    const uint32_t* bits = reinterpret_cast<const uint32_t*>(pixman_image_get_data(img));
    const int tw = texture.storedWidth(), th = pixman_image_get_height(img);
    const int stride = pixman_image_get_stride(img) / 4;
    const Vec2 ss = texture.storageScale();
    pieceOpaque_.assign(pieces_.size(), -1);
    auto opaque = [&](uint32_t n) {
        int8_t& o = pieceOpaque_[n];
        if (o >= 0) return o == 1;
        const Piece& p = pieces_[n];
        double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
        for (const Vec2& s : p.s) {
            x0 = std::min(x0, double(s.x) * ss.x), x1 = std::max(x1, double(s.x) * ss.x);
            y0 = std::min(y0, double(s.y) * ss.y), y1 = std::max(y1, double(s.y) * ss.y);
        }
        const int ix0 = static_cast<int>(std::floor(x0)) - 1, iy0 = static_cast<int>(std::floor(y0)) - 1;
        const int ix1 = static_cast<int>(std::ceil(x1)) + 1, iy1 = static_cast<int>(std::ceil(y1)) + 1;
        bool all = bits && ix0 >= 0 && iy0 >= 0 && ix1 < tw && iy1 < th;
        for (int y = iy0; all && y <= iy1; ++y) {
            const uint32_t* row = bits + static_cast<size_t>(y) * stride;
            uint32_t acc = 0xffffffffu;
            for (int x = ix0; x <= ix1; ++x) acc &= row[x];
            all = (acc >> 24) == 0xff;
        }
        o = all ? 1 : 0;
        return all;
    };

    covered_.resize(static_cast<size_t>(H));
    for (auto& row : covered_) row.clear();
    Corner c[3];
    double bx0 = 1e30, by0 = 1e30, bx1 = -1e30, by1 = -1e30;
    for (size_t t = 0; t < backPiece_.size(); ++t) {
        if (!opaque(backPiece_[t])) continue;
        toPixels(&back_[t * 3], c);
        for (const Corner& k : c)
            bx0 = std::min(bx0, k.x), bx1 = std::max(bx1, k.x), by0 = std::min(by0, k.y), by1 = std::max(by1, k.y);
        eachSpan(c, W, H, [&](int y, int xa, int xb) {
            covered_[static_cast<size_t>(y)].push_back({xa, xb});
            return true;
        });
    }
    for (auto& row : covered_) {
        if (row.size() < 2) continue;
        std::sort(row.begin(), row.end());
        size_t k = 0;
        for (size_t m = 1; m < row.size(); ++m) {
            if (row[m].first <= row[k].second) row[k].second = std::max(row[k].second, row[m].second);
            else row[++k] = row[m];
        }
        row.resize(k + 1);
    }
    // A pixel counts as hidden only with its neighbours: a margin against any rounding.
    auto inside = [&](int y, int xa, int xb) {
        if (y < 0 || y >= H) return false;
        const auto& row = covered_[static_cast<size_t>(y)];
        auto it = std::upper_bound(row.begin(), row.end(), std::pair<int, int>{xa, 1 << 30});
        if (it == row.begin()) return false;
        --it;
        return it->first <= xa && xb <= it->second;
    };
    kept_.clear();
    for (size_t t = 0; t * 3 < front_.size(); ++t) {
        toPixels(&front_[t * 3], c);
        bool hidden = true, any = false;
        // Most of the front lies clear of the back altogether.
        for (const Corner& k : c) hidden = hidden && k.x > bx0 && k.x < bx1 && k.y > by0 && k.y < by1;
        if (hidden) eachSpan(c, W, H, [&](int y, int xa, int xb) {
            any = true;
            hidden = inside(y - 1, xa - 1, xb + 1) && inside(y, xa - 1, xb + 1) && inside(y + 1, xa - 1, xb + 1);
            return hidden;
        });
        if (!(hidden && any)) kept_.insert(kept_.end(), &front_[t * 3], &front_[t * 3 + 3]);
    }
    front_.swap(kept_);
}

}  // namespace tw
