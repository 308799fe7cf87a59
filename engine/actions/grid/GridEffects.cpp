/*
 * Implements the vertex grid effects: shakes, waves, flips, ripple, twirl and lens. The create()
 * functions store the settings, and apply() works out the corner positions for progress t from the
 * mesh's original corners. No positions are carried over from one frame to the next, so offsets do
 * not pile up and an effect can be set to any t directly.
 */
#include "engine/actions/grid/GridEffects.h"

#include <cmath>

#include "engine/base/EngineRandom.h"

namespace tw {
namespace {

constexpr float kPi = 3.14159265358979f;

// Runs f(i, j, original) -> new corner over every corner of a vertex grid.
template <class F>
void eachVertex(GridMesh& mesh, F f) {
    const GridSize g = mesh.size();
    // Inclusive bounds: a grid of cols by rows cells has one more corner than cells in each
    // direction.
    for (int j = 0; j <= g.rows; ++j)
        for (int i = 0; i <= g.cols; ++i) mesh.setVertex(i, j, f(i, j, mesh.originalVertex(i, j)));
}

bool onEdge(const GridMesh& mesh, int i, int j) {
    return i == 0 || j == 0 || i == mesh.size().cols || j == mesh.size().rows;
}

}  // namespace


Shaky3D* Shaky3D::create(float duration, GridSize grid, int range, bool shakeZ) {
    auto* a = new Shaky3D();
    a->initGrid(duration, grid);
    a->range_ = range, a->shakeZ_ = shakeZ;
    a->autorelease();
    return a;
}

// Progress is ignored: every call draws new random offsets around the original corners, so the
// picture jitters without drifting away.
void Shaky3D::apply(GridMesh& mesh, float) {
    RandomSource& rnd = engineRandom();
    const float r = static_cast<float>(range_);
    eachVertex(mesh, [&](int, int, Vec3 v) {
        v.x += rnd.symmetric() * r;
        v.y += rnd.symmetric() * r;
        if (shakeZ_) v.z += rnd.symmetric() * r;
        return v;
    });
}

Waves3D* Waves3D::create(float duration, GridSize grid, int waves, float amplitude) {
    auto* a = new Waves3D();
    a->initGrid(duration, grid);
    a->waves_ = waves, a->amplitude_ = amplitude;
    a->autorelease();
    return a;
}

void Waves3D::apply(GridMesh& mesh, float t) {
    // The phase goes through waves_ full turns over the run. The 0.01 below sets the wave's
    // length: one wave spans about 628 units of x + y.
    const float phase = 2 * kPi * waves_ * t;
    eachVertex(mesh, [&](int, int, Vec3 v) {
        v.z += std::sin(phase + (v.x + v.y) * 0.01f) * amplitude_;
        return v;
    });
}

namespace {
// Turns the grid by angle a (radians) about the line through its centre along x (axisX)
// or along y.
void turn(GridMesh& mesh, float a, bool aboutVertical) {
    const Size s = mesh.area();
    const float cx = s.width / 2, cy = s.height / 2, c = std::cos(a), sn = std::sin(a);
    eachVertex(mesh, [&](int, int, Vec3 v) {
        if (aboutVertical) {
            const float dx = v.x - cx;
            return Vec3{cx + dx * c, v.y, dx * sn};
        }
        const float dy = v.y - cy;
        return Vec3{v.x, cy + dy * c, dy * sn};
    });
}
}  // namespace

FlipX3D* FlipX3D::create(float duration) {
    auto* a = new FlipX3D();
    // Many narrow columns: a turned picture is a trapezoid that straight pieces follow.
    a->initGrid(duration, {16, 8});
    a->autorelease();
    return a;
}

void FlipX3D::apply(GridMesh& mesh, float t) { turn(mesh, kPi * t, true); }

FlipY3D* FlipY3D::create(float duration) {
    auto* a = new FlipY3D();
    // The finer split is along y here, because this turn makes the picture narrower towards the
    // top or bottom.
    a->initGrid(duration, {8, 16});
    a->autorelease();
    return a;
}

void FlipY3D::apply(GridMesh& mesh, float t) { turn(mesh, kPi * t, false); }

Ripple3D* Ripple3D::create(float duration, GridSize grid, Vec2 centre, float radius, int waves, float amplitude) {
    auto* a = new Ripple3D();
    a->initGrid(duration, grid);
    a->centre_ = centre, a->radius_ = radius, a->waves_ = waves, a->amplitude_ = amplitude;
    a->autorelease();
    return a;
}

void Ripple3D::apply(GridMesh& mesh, float t) {
    const float phase = 2 * kPi * waves_ * t;
    eachVertex(mesh, [&](int, int, Vec3 v) {
        const float r = Vec2{v.x, v.y}.distance(centre_);
        if (r < radius_ && radius_ > 0) {
            // Squaring the falloff lets the ripple fade smoothly to nothing at the rim: with
            // radius 100, a corner 50 from the centre gets a quarter of the amplitude.
            const float fall = (radius_ - r) / radius_;
            v.z += std::sin(phase + r * 0.1f) * amplitude_ * fall * fall;
        }
        return v;
    });
}

Liquid* Liquid::create(float duration, GridSize grid, int waves, float amplitude) {
    auto* a = new Liquid();
    a->initGrid(duration, grid);
    a->waves_ = waves, a->amplitude_ = amplitude;
    a->autorelease();
    return a;
}

void Liquid::apply(GridMesh& mesh, float t) {
    const float phase = 2 * kPi * waves_ * t;
    eachVertex(mesh, [&](int i, int j, Vec3 v) {
        // Border corners stay put, so the picture keeps its outline while the inside moves.
        if (onEdge(mesh, i, j)) return v;
        // Each axis is shifted by a wave along itself, which squeezes and stretches the picture
        // instead of bending it.
        const float ox = v.x, oy = v.y;
        v.x += std::sin(phase + ox * 0.01f) * amplitude_;
        v.y += std::sin(phase + oy * 0.01f) * amplitude_;
        return v;
    });
}

Waves* Waves::create(float duration, GridSize grid, int waves, float amplitude, bool horizontal, bool vertical) {
    auto* a = new Waves();
    a->initGrid(duration, grid);
    a->waves_ = waves, a->amplitude_ = amplitude, a->horizontal_ = horizontal, a->vertical_ = vertical;
    a->autorelease();
    return a;
}

void Waves::apply(GridMesh& mesh, float t) {
    const float phase = 2 * kPi * waves_ * t;
    eachVertex(mesh, [&](int i, int j, Vec3 v) {
        if (onEdge(mesh, i, j)) return v;
        // The original position is kept because v.x may change before the second wave reads it;
        // with both flags set, that wave would otherwise depend on the first.
        const float ox = v.x, oy = v.y;
        // The vertical wave runs along y and pushes corners sideways; the horizontal one runs
        // along x and pushes them up and down.
        if (vertical_) v.x += std::sin(phase + oy * 0.01f) * amplitude_;
        if (horizontal_) v.y += std::sin(phase + ox * 0.01f) * amplitude_;
        return v;
    });
}

Twirl* Twirl::create(float duration, GridSize grid, Vec2 centre, int twirls, float amplitude) {
    auto* a = new Twirl();
    a->initGrid(duration, grid);
    a->centre_ = centre, a->twirls_ = twirls, a->amplitude_ = amplitude;
    a->autorelease();
    return a;
}

void Twirl::apply(GridMesh& mesh, float t) {
    const Size s = mesh.area();
    // Half the diagonal, the distance from the middle of the area to its corners. The lower limit
    // of 1 keeps the division below valid for an empty area.
    const float reach = std::max(1.0f, 0.5f * std::hypot(s.width, s.height));
    // Winds up to its strongest at half time and unwinds by the end.
    const float strength = amplitude_ * std::sin(kPi * t);
    eachVertex(mesh, [&](int, int, Vec3 v) {
        const Vec2 d{v.x - centre_.x, v.y - centre_.y};
        const float fall = std::max(0.0f, 1 - d.length() / reach);
        // With one twirl and amplitude 1, the centre turns by 2 * pi * 0.25, a quarter circle, at
        // half time. The angle shrinks with the square of the falloff and is zero from reach
        // outwards.
        const float a = 2 * kPi * twirls_ * strength * fall * fall * 0.25f;
        const float c = std::cos(a), sn = std::sin(a);
        return Vec3{centre_.x + d.x * c - d.y * sn, centre_.y + d.x * sn + d.y * c, v.z};
    });
}

Lens3D* Lens3D::create(float duration, GridSize grid, Vec2 centre, float radius) {
    auto* a = new Lens3D();
    a->initGrid(duration, grid);
    a->centre_ = centre, a->radius_ = radius;
    a->autorelease();
    return a;
}

void Lens3D::apply(GridMesh& mesh, float) {
    // Inside the lens every corner moves out along its radius to radius * (r/radius)^k with
    // k < 1: the middle spreads out, which magnifies it; the rim stays where it is.
    const float k = 1 - strength_;
    eachVertex(mesh, [&](int, int, Vec3 v) {
        const Vec2 d{v.x - centre_.x, v.y - centre_.y};
        const float r = d.length();
        // The centre itself is left out because the factor below divides by r; corners on or
        // beyond the rim do not move.
        if (radius_ <= 0 || r >= radius_ || r <= 0) return v;
        // For example, with k = 0.5 and radius 100, a corner at distance 25 moves to 100 *
        // 0.25^0.5 = 50, so f is 2. Progress is not used, so the lens holds the same shape for the
        // whole run.
        const float moved = radius_ * std::pow(r / radius_, k);
        const float f = moved / r;
        return Vec3{centre_.x + d.x * f, centre_.y + d.y * f, v.z};
    });
}

}  // namespace tw
