/*
 * Draws a texture through a grid whose corners or tiles have been moved, so that the picture bends
 * or breaks up with them. The constructor stores the resting positions once; setters change a
 * working copy, which reset() restores. draw() takes texture points from the resting corners and
 * screen points from the moved ones, and that difference is what distorts the picture. Cells
 * become pieces, ordered by height if needed, then projected triangles split into a front and a
 * back batch. The scratch vectors are members changed inside a const method, so one mesh must not
 * be drawn by two threads at once.
 */
#include "engine/actions/grid/GridMesh.h"

#include <algorithm>
#include <numeric>

#include "engine/scene/Stage.h"

namespace tw {

GridMesh::GridMesh(Kind kind, GridSize size, Size area) : kind_(kind), size_(size), area_(area) {
    // Clamped before the division below: a size of 0 or -3 becomes one cell, so step_ never
    // divides by zero.
    size_.cols = std::max(1, size_.cols);
    size_.rows = std::max(1, size_.rows);
    step_ = {area_.width / size_.cols, area_.height / size_.rows};
    // A 60° vertical field of view over the window's height.
    const float h = Stage::instance().winSize().height;
    // 1.1547 is 2 * tan(30°): a window 600 points high puts the eye about 520 points up.
    eye_ = h / 1.1547f;
    if (kind_ == Kind::Vertices) {
        originalVertices_.resize(static_cast<size_t>(size_.cols + 1) * (size_.rows + 1));
        // The last column and row take the area's exact size, so rounding in i * step cannot leave
        // a sliver uncovered at the edge.
        for (int j = 0; j <= size_.rows; ++j)
            for (int i = 0; i <= size_.cols; ++i)
                originalVertices_[index(i, j)] = {i == size_.cols ? area_.width : i * step_.x,
                                                  j == size_.rows ? area_.height : j * step_.y, 0};
    } else {
        originalTiles_.resize(static_cast<size_t>(size_.cols) * size_.rows);
        for (int j = 0; j < size_.rows; ++j)
            for (int i = 0; i < size_.cols; ++i) {
                const float x0 = i * step_.x, y0 = j * step_.y;
                const float x1 = i + 1 == size_.cols ? area_.width : x0 + step_.x;
                const float y1 = j + 1 == size_.rows ? area_.height : y0 + step_.y;
                originalTiles_[tileIndex(i, j)] = {{x0, y0, 0}, {x1, y0, 0}, {x0, y1, 0}, {x1, y1, 0}};
            }
    }
    // Fills the working copy, which is still empty here; the setters index into it without a
    // check.
    reset();
}

void GridMesh::reset() {
    vertices_ = originalVertices_;
    tiles_ = originalTiles_;
    tileOpacity_.assign(tiles_.size(), 255);
}

// Scales a point about the area's centre by eye / (eye - z). With the eye at 500, z = 250 doubles
// its distance from the centre and z = -500 halves it; every height from 475 up shares the factor
// 20.
Vec2 GridMesh::project(const Vec3& v) const {
    if (v.z == 0) return {v.x, v.y};
    const float cx = area_.width / 2, cy = area_.height / 2;
    // Nothing may reach the eye: a corner thrown up past it would turn inside out.
    const float k = eye_ / std::max(eye_ - v.z, eye_ * 0.05f);
    return {cx + (v.x - cx) * k, cy + (v.y - cy) * k};
}

void GridMesh::draw(Renderer& r, const Source& source, const AffineTransform& toWorld, const Look& look) const {
    if (!source.texture || area_.width <= 0 || area_.height <= 0) return;
    const Rect& sr = source.rect;
    // Local y grows upwards while stored rows run down, hence 1 - v by default: the area's top
    // edge lands on the rectangle's first row.
    auto src = [&](float x, float y) -> Vec2 {
        const float u = x / area_.width, v = y / area_.height;
        return {sr.origin.x + u * sr.size.width,
                sr.origin.y + (source.rowsFromBottom ? v : 1 - v) * sr.size.height};
    };

    pieces_.clear();
    bool raised = false;
    if (kind_ == Kind::Vertices) {
        for (int j = 0; j < size_.rows; ++j)
            for (int i = 0; i < size_.cols; ++i) {
                Piece p;
                const int corners[4][2] = {{i, j}, {i + 1, j}, {i, j + 1}, {i + 1, j + 1}};
                p.depth = 0;
                for (int k = 0; k < 4; ++k) {
                    p.c[k] = vertices_[index(corners[k][0], corners[k][1])];
                    const Vec3& o = originalVertices_[index(corners[k][0], corners[k][1])];
                    p.s[k] = src(o.x, o.y);
                    p.depth += p.c[k].z;
                }
                p.opacity = 255;
                raised = raised || p.depth != 0;
                pieces_.push_back(p);
            }
    } else {
        for (int j = 0; j < size_.rows; ++j)
            for (int i = 0; i < size_.cols; ++i) {
                const size_t n = static_cast<size_t>(tileIndex(i, j));
                // Invisible tiles make no piece, so pieces_ can be shorter than the grid and
                // order_ is sized from it.
                if (tileOpacity_[n] == 0) continue;
                const Tile& t = tiles_[n];
                const Tile& o = originalTiles_[n];
                Piece p;
                p.c[0] = t.bl, p.c[1] = t.br, p.c[2] = t.tl, p.c[3] = t.tr;
                p.s[0] = src(o.bl.x, o.bl.y), p.s[1] = src(o.br.x, o.br.y);
                p.s[2] = src(o.tl.x, o.tl.y), p.s[3] = src(o.tr.x, o.tr.y);
                p.opacity = tileOpacity_[n];
                p.depth = t.bl.z + t.br.z + t.tl.z + t.tr.z;
                raised = raised || p.depth != 0;
                pieces_.push_back(p);
            }
    }
    order_.resize(pieces_.size());
    std::iota(order_.begin(), order_.end(), 0u);
    // The sort is stable, so pieces of equal height keep their row order and don't swap places
    // between frames.
    if (raised)
        std::stable_sort(order_.begin(), order_.end(),
                         [&](uint32_t a, uint32_t b) { return pieces_[a].depth < pieces_[b].depth; });

    front_.clear(), back_.clear(), frontOpacity_.clear(), backOpacity_.clear();
    // With equal tints all triangles share the front batch, and smoothBacks has no effect.
    const bool tintBacks = !(look.backColor == look.color);
    auto emit = [&](const Piece& p, int a, int b, int c) {
        Vec2 q[3] = {project(p.c[a]), project(p.c[b]), project(p.c[c])};
        // Twice the signed area, taken before toWorld so that a mirrored node does not count as
        // turned over. (0,0), (10,0), (10,10) gives 100; mirrored in x it gives -100.
        const float cross = (q[1].x - q[0].x) * (q[2].y - q[0].y) - (q[2].x - q[0].x) * (q[1].y - q[0].y);
        // Both triangles wind counter-clockwise at rest: clockwise ones are turned over.
        const bool backFacing = tintBacks && cross < 0;
        auto& out = backFacing ? back_ : front_;
        auto& op = backFacing ? backOpacity_ : frontOpacity_;
        const int idx[3] = {a, b, c};
        for (int k = 0; k < 3; ++k) out.push_back({toWorld.apply(q[k]), p.s[idx[k]]});
        op.push_back(p.opacity);
    };
    for (uint32_t n : order_) {
        const Piece& p = pieces_[n];
        // Both triangles share the bottom-left to top-right diagonal.
        emit(p, 0, 1, 3);
        emit(p, 0, 3, 2);
    }
    auto submit = [&](const std::vector<MeshVertex>& v, const std::vector<uint8_t>& op, Color3B color, bool smooth) {
        if (v.empty()) return;
        TriangleMesh m;
        m.texture = source.texture;
        // Borrowed from the scratch vectors, which the next draw() clears and refills.
        m.vertices = v.data();
        m.triangleCount = v.size() / 3;
        const bool anyTranslucent = std::any_of(op.begin(), op.end(), [](uint8_t o) { return o != 255; });
        m.triangleOpacity = anyTranslucent ? op.data() : nullptr;
        m.color = color;
        m.opacity = look.opacity;
        m.blend = look.blend;
        m.smooth = smooth;
        r.drawTriangles(m);
    };
    submit(front_, frontOpacity_, look.color, true);
    submit(back_, backOpacity_, look.backColor, look.smoothBacks);
}

}  // namespace tw
