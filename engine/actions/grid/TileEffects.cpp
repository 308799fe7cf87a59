/*
 * Works out where each tile sits, and how opaque it is, at progress t of an effect. Positions are
 * computed from the resting tiles, not from the last frame, so moves don't add up from call to
 * call. Effects that need one lasting random choice make it in prepare() and store it by tile;
 * prepare() has to run before apply(), which changes nothing while that store is empty. Tiles are
 * numbered row by row, j * cols + i, and the stored vectors depend on that order.
 */
#include "engine/actions/grid/TileEffects.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/base/EngineRandom.h"

namespace tw {
namespace {

constexpr float kPi = 3.14159265358979f;

// All four corners get the same offset, so the tile keeps its shape and tilt.
Tile moved(const Tile& t, Vec3 d) {
    auto add = [&](Vec3 v) { return Vec3{v.x + d.x, v.y + d.y, v.z + d.z}; };
    return {add(t.bl), add(t.br), add(t.tl), add(t.tr)};
}

// Visits tiles in row-major order. ShatteredTiles3D fills and reads its list by this order, so
// changing it in one place would mix up the tiles.
template <class F>
void eachTile(GridMesh& mesh, F f) {
    const GridSize g = mesh.size();
    for (int j = 0; j < g.rows; ++j)
        for (int i = 0; i < g.cols; ++i) f(i, j);
}

// A permutation of 0..n-1 drawn from `rnd` (each order equally likely).
std::vector<int> shuffled(int n, RandomSource& rnd) {
    std::vector<int> v(static_cast<size_t>(n));
    std::iota(v.begin(), v.end(), 0);
    // Walks down from the end, swapping each slot with one at or below it. The draw has to include
    // k itself, or no element could stay in place and some orders would never occur. Zero or one
    // element needs no draw.
    for (int k = n - 1; k > 0; --k) std::swap(v[static_cast<size_t>(k)], v[static_cast<size_t>(rnd.below(k + 1))]);
    return v;
}

}  // namespace

// ---------------------------------------------------------------------------- shaking

ShakyTiles3D* ShakyTiles3D::create(float duration, GridSize grid, int range, bool shakeZ) {
    auto* a = new ShakyTiles3D();
    a->initGrid(duration, grid);
    a->range_ = range, a->shakeZ_ = shakeZ;
    a->autorelease();
    return a;
}

// Progress is ignored: each call takes new offsets from the shared engine source, 8 per tile or 12
// with shakeZ. Each tile's corners are drawn separately, so neighbours come apart at their common
// edge.
void ShakyTiles3D::apply(GridMesh& mesh, float) {
    RandomSource& rnd = engineRandom();
    const float r = static_cast<float>(range_);
    auto jitter = [&](Vec3 v) {
        v.x += rnd.symmetric() * r;
        v.y += rnd.symmetric() * r;
        if (shakeZ_) v.z += rnd.symmetric() * r;
        return v;
    };
    eachTile(mesh, [&](int i, int j) {
        const Tile& o = mesh.originalTile(i, j);
        mesh.setTile(i, j, {jitter(o.bl), jitter(o.br), jitter(o.tl), jitter(o.tr)});
    });
}

ShatteredTiles3D* ShatteredTiles3D::create(float duration, GridSize grid, int range, bool shatterZ) {
    auto* a = new ShatteredTiles3D();
    a->initGrid(duration, grid);
    a->range_ = range, a->shatterZ_ = shatterZ;
    a->autorelease();
    return a;
}

void ShatteredTiles3D::prepare(GridMesh& mesh) {
    RandomSource& rnd = engineRandom();
    const float r = static_cast<float>(range_);
    auto jitter = [&](Vec3 v) {
        v.x += rnd.symmetric() * r;
        v.y += rnd.symmetric() * r;
        if (shatterZ_) v.z += rnd.symmetric() * r;
        return v;
    };
    // Emptied first so that a second prepare() replaces the old pieces instead of adding behind
    // them, where apply() would not reach.
    shattered_.clear();
    eachTile(mesh, [&](int i, int j) {
        const Tile& o = mesh.originalTile(i, j);
        shattered_.push_back({jitter(o.bl), jitter(o.br), jitter(o.tl), jitter(o.tr)});
    });
}

void ShatteredTiles3D::apply(GridMesh& mesh, float) {
    size_t n = 0;
    eachTile(mesh, [&](int i, int j) {
        // Tiles beyond the stored list keep their current shape.
        if (n < shattered_.size()) mesh.setTile(i, j, shattered_[n]);
        ++n;
    });
}

// --------------------------------------------------------------------------- shuffling

ShuffleTiles* ShuffleTiles::create(float duration, GridSize grid, unsigned seed) {
    auto* a = new ShuffleTiles();
    a->initGrid(duration, grid);
    a->seed_ = seed;
    a->autorelease();
    return a;
}

void ShuffleTiles::prepare(GridMesh& mesh) {
    // A local source started from the seed gives the same shuffle on each prepare() and leaves the
    // engine's source undisturbed.
    RandomSource rnd(seed_);
    destination_ = shuffled(mesh.size().cols * mesh.size().rows, rnd);
}

void ShuffleTiles::apply(GridMesh& mesh, float t) {
    const GridSize g = mesh.size();
    const Vec2 step = mesh.step();
    eachTile(mesh, [&](int i, int j) {
        const size_t n = static_cast<size_t>(j * g.cols + i);
        if (n >= destination_.size()) return;
        const int to = destination_[n];
        // The destination index is split back into column and row. With 4 columns, tile 1 (column
        // 1, row 0) sent to 6 (column 2, row 1) moves one step right and one up, half of that at t
        // = 0.5. As destinations are a permutation, each place is filled exactly once at t = 1.
        const float dx = static_cast<float>(to % g.cols - i) * step.x, dy = static_cast<float>(to / g.cols - j) * step.y;
        mesh.setTile(i, j, moved(mesh.originalTile(i, j), {dx * t, dy * t, 0}));
    });
}

// ------------------------------------------------------------------------------ fading

float FadeOutTiles::tileProgress(int i, int j, float t) const {
    // Each tile takes this share of the duration to go; the wave front reaches the last
    // tile just in time for it to be gone at the end.
    constexpr float kBand = 0.3f;
    // At t = 0.5 the front stands at 0.65: place 0.5 gives (0.65 - 0.5) / 0.3 = 0.5, places up to
    // 0.35 are gone and those from 0.65 on are whole. Place 1 starts at about t = 0.77 and ends at
    // t = 1. The clamp covers tiles the wave has passed or not yet reached.
    const float u = (t * (1 + kBand) - place(i, j)) / kBand;
    return std::clamp(u, 0.0f, 1.0f);
}

void FadeOutTiles::apply(GridMesh& mesh, float t) {
    eachTile(mesh, [&](int i, int j) {
        const float u = tileProgress(i, j, t);
        const Tile& o = mesh.originalTile(i, j);
        // Shrinks towards its own centre while it fades.
        const float cx = (o.bl.x + o.tr.x) / 2, cy = (o.bl.y + o.tr.y) / 2, k = 1 - u;
        auto in = [&](Vec3 v) { return Vec3{cx + (v.x - cx) * k, cy + (v.y - cy) * k, v.z}; };
        mesh.setTile(i, j, {in(o.bl), in(o.br), in(o.tl), in(o.tr)});
        // Written for each tile on each call, so a smaller t brings tiles back. At 0
        // GridMesh::draw() leaves the tile out.
        mesh.setTileOpacity(i, j, static_cast<uint8_t>(std::lround(255 * k)));
    });
}

namespace {
// Position of k among n as 0..1: column 2 of 5 gives 0.5. A single row or column counts as 0,
// which avoids 0 / 0.
float along(int k, int n) { return n > 1 ? static_cast<float>(k) / static_cast<float>(n - 1) : 0.0f; }
}  // namespace

// Each class needs a create() returning its own type; the bodies are otherwise identical.
#define TW_FADE_TILES(Class)                                        \
    Class* Class::create(float duration, GridSize grid) {           \
        auto* a = new Class();                                      \
        a->initGrid(duration, grid);                                \
        a->autorelease();                                           \
        return a;                                                   \
    }
TW_FADE_TILES(FadeOutTRTiles)
TW_FADE_TILES(FadeOutBLTiles)
TW_FADE_TILES(FadeOutUpTiles)
TW_FADE_TILES(FadeOutDownTiles)
#undef TW_FADE_TILES

float FadeOutTRTiles::place(int i, int j) const { return (along(i, grid_.cols) + along(j, grid_.rows)) / 2; }
// The mean of both axes stays within 0..1, the range tileProgress() counts on. Subtracting it from
// 1 runs the same diagonal backwards: in a 3 x 3 grid tile (2, 2) gets 0 and the centre 0.5.
float FadeOutBLTiles::place(int i, int j) const { return 1 - (along(i, grid_.cols) + along(j, grid_.rows)) / 2; }
float FadeOutUpTiles::place(int, int j) const { return along(j, grid_.rows); }
float FadeOutDownTiles::place(int, int j) const { return 1 - along(j, grid_.rows); }

// ---------------------------------------------------------------------- switching off

TurnOffTiles* TurnOffTiles::create(float duration, GridSize grid) {
    auto* a = new TurnOffTiles();
    a->initGrid(duration, grid);
    a->autorelease();
    return a;
}

TurnOffTiles* TurnOffTiles::create(float duration, GridSize grid, unsigned seed) {
    TurnOffTiles* a = create(duration, grid);
    // A separate flag, so that 0 remains a usable seed.
    a->seeded_ = true;
    a->seed_ = seed;
    return a;
}

// The order is fixed here for the whole run; drawing it in apply() would make tiles flicker on and
// off.
void TurnOffTiles::prepare(GridMesh& mesh) {
    const int n = mesh.size().cols * mesh.size().rows;
    if (seeded_) {
        RandomSource rnd(seed_);
        order_ = shuffled(n, rnd);
    } else {
        order_ = shuffled(n, engineRandom());
    }
}

void TurnOffTiles::apply(GridMesh& mesh, float t) {
    const GridSize g = mesh.size();
    const int n = static_cast<int>(order_.size());
    // The small addition keeps a product such as 2.99999 from being floored to 2. With 10 tiles, t
    // = 0.35 switches off 3; the clamp keeps a t outside 0..1 within the list.
    const int off = std::clamp(static_cast<int>(std::floor(t * static_cast<float>(n) + 1e-4f)), 0, n);
    for (int k = 0; k < n; ++k) {
        const int idx = order_[static_cast<size_t>(k)];
        // Tiles still on are set to 255 as well, so they return if t runs backwards.
        mesh.setTileOpacity(idx % g.cols, idx / g.cols, k < off ? 0 : 255);
    }
}

// ------------------------------------------------------------------------------ motion

WavesTiles3D* WavesTiles3D::create(float duration, GridSize grid, int waves, float amplitude) {
    auto* a = new WavesTiles3D();
    a->initGrid(duration, grid);
    a->waves_ = waves, a->amplitude_ = amplitude;
    a->autorelease();
    return a;
}

void WavesTiles3D::apply(GridMesh& mesh, float t) {
    const float phase = 2 * kPi * waves_ * t;
    eachTile(mesh, [&](int i, int j) {
        const Tile& o = mesh.originalTile(i, j);
        // The height comes from the bottom-left corner alone, so the whole tile rises level. At
        // 0.01 radians per point, crests lie about 628 points apart in x + y. The offset also
        // applies at t = 0, so the tiles don't start flat.
        const float z = std::sin(phase + (o.bl.x + o.bl.y) * 0.01f) * amplitude_;
        mesh.setTile(i, j, moved(o, {0, 0, z}));
    });
}

JumpTiles3D* JumpTiles3D::create(float duration, GridSize grid, int jumps, float amplitude) {
    auto* a = new JumpTiles3D();
    a->initGrid(duration, grid);
    a->jumps_ = jumps, a->amplitude_ = amplitude;
    a->autorelease();
    return a;
}

void JumpTiles3D::apply(GridMesh& mesh, float t) {
    // One height serves all tiles, its sign alternating like a chessboard. With one jump and
    // amplitude 40, even tiles stand at 40 and odd ones at -40 at t = 0.25, level at 0.5, and
    // reversed at 0.75.
    const float z = std::sin(2 * kPi * jumps_ * t) * amplitude_;
    eachTile(mesh, [&](int i, int j) {
        mesh.setTile(i, j, moved(mesh.originalTile(i, j), {0, 0, (i + j) % 2 ? -z : z}));
    });
}

SplitRows* SplitRows::create(float duration, int rows) {
    auto* a = new SplitRows();
    a->initGrid(duration, {1, rows});
    a->autorelease();
    return a;
}

void SplitRows::apply(GridMesh& mesh, float t) {
    // The full area width is the distance at t = 1, just enough to clear the area: at width 300
    // and t = 0.5, even rows are 150 to the right and odd rows 150 to the left.
    const float w = mesh.area().width;
    eachTile(mesh, [&](int i, int j) {
        mesh.setTile(i, j, moved(mesh.originalTile(i, j), {(j % 2 ? -w : w) * t, 0, 0}));
    });
}

SplitCols* SplitCols::create(float duration, int cols) {
    auto* a = new SplitCols();
    a->initGrid(duration, {cols, 1});
    a->autorelease();
    return a;
}

void SplitCols::apply(GridMesh& mesh, float t) {
    // Even columns go up and odd ones down, by the full height at t = 1.
    const float h = mesh.area().height;
    eachTile(mesh, [&](int i, int j) {
        mesh.setTile(i, j, moved(mesh.originalTile(i, j), {0, (i % 2 ? -h : h) * t, 0}));
    });
}

}  // namespace tw
