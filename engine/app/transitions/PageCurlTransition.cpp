#include "engine/app/transitions/PageCurlTransition.h"

#include <cmath>

#include "engine/scene/Scene.h"

namespace tw {
namespace {
constexpr float kPi = 3.14159265358979f;
}

TransitionPageCurl::TransitionPageCurl() : mesh_(GridMesh::Kind::Vertices, {16, 24}, windowSize()) {}

TransitionPageCurl* TransitionPageCurl::create(float duration, Scene* incoming, bool backwards) {
    auto* t = finishCreate(new TransitionPageCurl(), duration, incoming);
    if (t) t->backwards_ = backwards;
    return t;
}

void TransitionPageCurl::bend(float t) {
    const Size win = windowSize();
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
    GridMesh::Look look;
    look.backColor = {222, 222, 222};
    look.smoothBacks = false;
    mesh_.draw(r, picture_.meshSource(), parentToWorld, look);
}

}  // namespace tw
