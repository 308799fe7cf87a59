#include "engine/app/transitions/FlipTransitions.h"

#include <cmath>

#include "engine/scene/Scene.h"

namespace tw {
namespace {
constexpr float kPi = 3.14159265358979f;
}

TransitionCardFlip::TransitionCardFlip() : mesh_(GridMesh::Kind::Vertices, {1, 1}, shownArea().size) {}

TransitionCardFlip* TransitionCardFlip::create(float duration, Scene* incoming, FlipAxis axis, bool zoom) {
    auto* t = finishCreate(new TransitionCardFlip(), duration, incoming);
    if (!t) return nullptr;
    t->axis_ = axis;
    t->zoom_ = zoom;
    // Each piece is drawn affinely: small enough pieces follow the perspective without
    // their diagonals bending the picture's straight lines.
    const GridSize pieces = axis == FlipAxis::LeftRight ? GridSize{20, 12}
                            : axis == FlipAxis::UpDown  ? GridSize{10, 24}
                                                        : GridSize{16, 24};
    t->mesh_ = GridMesh(GridMesh::Kind::Vertices, pieces, shownArea().size);
    return t;
}

void TransitionCardFlip::drawTransition(Renderer& r, const AffineTransform& parentToWorld, float t) {
    if (t >= 1) return in_->visit(r, parentToWorld);
    if (t <= 0) {
        if (out_) out_->visit(r, parentToWorld);
        return;
    }
    // Front: 0 to a quarter turn; back: from a quarter turn the other side back to flat.
    const bool front = t < 0.5f;
    Scene* shown = front ? out_ : in_;
    if (!shown) return;
    const float angle = front ? kPi * t : kPi * (t - 1);
    const float zoom = zoom_ ? 1 - 0.5f * std::sin(kPi * t) : 1;

    // In the shown area's points, whose centre is the window's.
    const Size win = mesh_.area();
    Vec3 axis;
    switch (axis_) {
        case FlipAxis::LeftRight: axis = {0, 1, 0}; break;
        case FlipAxis::UpDown: axis = {1, 0, 0}; break;
        case FlipAxis::Diagonal: {
            const float len = std::hypot(win.width, win.height);
            axis = {win.width / len, win.height / len, 0};
            break;
        }
    }
    // Rodrigues' rotation of each corner about the axis through the window's centre.
    const float c = std::cos(angle), s = std::sin(angle), cx = win.width / 2, cy = win.height / 2;
    const GridSize g = mesh_.size();
    for (int j = 0; j <= g.rows; ++j)
        for (int i = 0; i <= g.cols; ++i) {
            const Vec3 o = mesh_.originalVertex(i, j);
            const Vec3 p{(o.x - cx) * zoom, (o.y - cy) * zoom, 0};
            const float dot = axis.x * p.x + axis.y * p.y;
            const Vec3 cross{axis.y * p.z - axis.z * p.y, axis.z * p.x - axis.x * p.z, axis.x * p.y - axis.y * p.x};
            const Vec3 q{p.x * c + cross.x * s + axis.x * dot * (1 - c), p.y * c + cross.y * s + axis.y * dot * (1 - c),
                         p.z * c + cross.z * s + axis.z * dot * (1 - c)};
            mesh_.setVertex(i, j, {cx + q.x, cy + q.y, q.z});
        }
    picture_.capture(r, shown);
    MarginsOpen margins(r, true);
    mesh_.draw(r, picture_.meshSource(), onShownArea(parentToWorld), {});
}

}  // namespace tw
