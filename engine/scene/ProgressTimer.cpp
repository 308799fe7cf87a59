/*
 * Works out which part of a sprite's rectangle a percentage leaves visible and draws just that
 * part as textured triangles. The setters only store clamped values; rebuild turns them into
 * shown_ afresh each time draw or shownTriangles asks, so no change needs to be announced. Draw
 * then clips those triangles to the picture's trimmed frame, finds the matching texture points and
 * submits a single mesh with the sprite's colour, opacity and blending.
 */
#include "engine/scene/ProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Texture.h"

namespace tw {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// Clips a convex polygon to the rectangle [x0,x1] x [y0,y1].
std::vector<Vec2> clip(std::vector<Vec2> poly, float x0, float y0, float x1, float y1) {
    // Clips against one edge: walks the sides a to b, keeps a when it is inside and adds the
    // crossing when the ends differ. Points on the edge count as inside.
    auto pass = [&](auto inside, auto cross) {
        std::vector<Vec2> out;
        for (size_t k = 0; k < poly.size(); ++k) {
            const Vec2 a = poly[k], b = poly[(k + 1) % poly.size()];
            const bool ia = inside(a), ib = inside(b);
            if (ia) out.push_back(a);
            if (ia != ib) out.push_back(cross(a, b));
        }
        poly = std::move(out);
    };
    // Called only for ends on opposite sides of x, so b.x and a.x differ. From (-2, 0) to (6, 4)
    // at x = 0 it gives y = 4 * 2 / 8 = 1.
    auto atX = [](Vec2 a, Vec2 b, float x) { return Vec2{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
    auto atY = [](Vec2 a, Vec2 b, float y) { return Vec2{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
    pass([&](Vec2 p) { return p.x >= x0; }, [&](Vec2 a, Vec2 b) { return atX(a, b, x0); });
    if (poly.empty()) return poly;
    pass([&](Vec2 p) { return p.x <= x1; }, [&](Vec2 a, Vec2 b) { return atX(a, b, x1); });
    if (poly.empty()) return poly;
    pass([&](Vec2 p) { return p.y >= y0; }, [&](Vec2 a, Vec2 b) { return atY(a, b, y0); });
    if (poly.empty()) return poly;
    pass([&](Vec2 p) { return p.y <= y1; }, [&](Vec2 a, Vec2 b) { return atY(a, b, y1); });
    return poly;
}

void addRect(std::vector<Vec2>& out, float x0, float y0, float x1, float y1) {
    if (x1 <= x0 || y1 <= y0) return;
    out.insert(out.end(), {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}});
}

}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* p = new ProgressTimer();
    p->setAnchorPoint({0.5f, 0.5f});
    p->setSprite(sprite);
    p->autorelease();
    return p;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    sprite_ = RefPtr<Sprite>::retain(sprite);
    // The size is taken here once, and rebuild works from it.
    setContentSize(sprite ? sprite->contentSize() : Size{});
}

// NaN needs its own test, because std::clamp would hand it back unchanged.
void ProgressTimer::setPercentage(float p) { percentage_ = std::clamp(std::isnan(p) ? 0.0f : p, 0.0f, 100.0f); }

void ProgressTimer::setMidpoint(Vec2 m) { midpoint_ = {std::clamp(m.x, 0.0f, 1.0f), std::clamp(m.y, 0.0f, 1.0f)}; }

void ProgressTimer::setBarChangeRate(Vec2 r) { rate_ = {std::clamp(r.x, 0.0f, 1.0f), std::clamp(r.y, 0.0f, 1.0f)}; }

void ProgressTimer::setOpacity(uint8_t o) {
    Node::setOpacity(o);
    // Draw reads opacity from the sprite, so this is the call that shows.
    if (sprite_) sprite_->setOpacity(o);
}

void ProgressTimer::setColor(Color3B c) {
    Node::setColor(c);
    if (sprite_) sprite_->setColor(c);
}

// The reference is to a member that the next call or draw refills.
const std::vector<Vec2>& ProgressTimer::shownTriangles() {
    rebuild();
    return shown_;
}

void ProgressTimer::rebuild() {
    shown_.clear();
    const float W = contentSize_.width, H = contentSize_.height;
    if (W <= 0 || H <= 0 || percentage_ <= 0) return;
    const float p = percentage_ / 100;
    if (type_ == ProgressType::Bar) {
        // Finds the filled stretch of one axis. With m 0.5, rate 1, p 0.4 and size 100, f is 0.4
        // and the stretch runs from 30 to 70; with rate 0, f is 1 and the axis stays whole.
        auto span = [&](float m, float rate, float size, float& lo, float& hi) {
            if (reverse_ && rate > 0) m = 1 - m;
            const float f = (1 - rate) + rate * p;
            lo = (m - f * m) * size;
            hi = (m + f * (1 - m)) * size;
        };
        float x0, x1, y0, y1;
        span(midpoint_.x, rate_.x, W, x0, x1);
        span(midpoint_.y, rate_.y, H, y0, y1);
        addRect(shown_, x0, y0, x1, y1);
        return;
    }
    if (p >= 1) {
        addRect(shown_, 0, 0, W, H);
        return;
    }
    // The sweep: from twelve o'clock round by p of a turn, a fan about the centre through
    // the rectangle's corners the hand passes.
    const Vec2 c{midpoint_.x * W, midpoint_.y * H};
    const double sweep = p * kTwoPi;
    // Sine and cosine are swapped from the usual so that angle 0 points up and grows clockwise;
    // reversing mirrors x.
    auto direction = [&](double a) {
        return Vec2{static_cast<float>(reverse_ ? -std::sin(a) : std::sin(a)), static_cast<float>(std::cos(a))};
    };
    // The nearest edge the hand faces stops it. In a 100 by 50 box from the middle, 45 degrees
    // meets the top before the right side, at (75, 50).
    auto hit = [&](double a) {
        const Vec2 d = direction(a);
        float t = 1e30f;
        if (d.x > 1e-9f) t = std::min(t, (W - c.x) / d.x);
        if (d.x < -1e-9f) t = std::min(t, -c.x / d.x);
        if (d.y > 1e-9f) t = std::min(t, (H - c.y) / d.y);
        if (d.y < -1e-9f) t = std::min(t, -c.y / d.y);
        return c + d * t;
    };
    std::vector<std::pair<double, Vec2>> rim;
    for (Vec2 corner : {Vec2{0, 0}, Vec2{W, 0}, Vec2{0, H}, Vec2{W, H}}) {
        const double dx = (reverse_ ? -1 : 1) * (corner.x - c.x), dy = corner.y - c.y;
        // A midpoint on a corner has no direction towards it.
        if (dx == 0 && dy == 0) continue;
        // The arguments are swapped to match direction: from (50, 25) the corner (100, 50) lies at
        // about 63 degrees, so a quarter turn passes it.
        double a = std::atan2(dx, dy);
        if (a < 0) a += kTwoPi;
        if (a > 0 && a < sweep) rim.push_back({a, corner});
    }
    // The fan needs its rim in sweep order, but the corners are listed by position.
    std::sort(rim.begin(), rim.end(), [](auto& l, auto& r) { return l.first < r.first; });
    std::vector<Vec2> points{hit(0)};
    for (auto& [a, pt] : rim) points.push_back(pt);
    points.push_back(hit(sweep));
    for (size_t k = 0; k + 1 < points.size(); ++k) {
        const Vec2 a = points[k], b = points[k + 1];
        const float cross = (a.x - c.x) * (b.y - c.y) - (b.x - c.x) * (a.y - c.y);
        // The cross product is twice the triangle's area, so this drops empty ones, as when the
        // midpoint lies on the edge the hand meets.
        if (std::fabs(cross) < 1e-6f) continue;
        shown_.insert(shown_.end(), {c, a, b});
    }
}

void ProgressTimer::draw(Renderer& r, const AffineTransform& nodeToWorld) {
    if (!sprite_ || !sprite_->texture()) return;
    rebuild();
    if (shown_.empty()) return;
    const Sprite& s = *sprite_;
    const Texture& tex = *s.texture();
    const Rect rect = s.textureRect();
    const bool rotated = s.isTextureRectRotated();
    // Where the picture's rectangle sits in the content (trimmed frames), as Sprite draws it.
    Vec2 at = s.offsetPosition();
    // Rows stored from the bottom cancel a vertical flip for sampling; the placement below follows
    // the flip alone.
    const bool fx = s.isFlipX(), fy = s.isFlipY() != tex.rowsFromBottom();
    // A trimmed picture mirrors within the whole content: 60 wide at 10 in a content of 100 moves
    // to 30.
    if (s.isFlipX()) at.x = contentSize_.width - at.x - rect.size.width;
    if (s.isFlipY()) at.y = contentSize_.height - at.y - rect.size.height;
    const float qw = rect.size.width, qh = rect.size.height;
    // A point of the picture's rectangle (local, y up) to the texture's stored layout.
    auto source = [&](Vec2 p) -> Vec2 {
        const float u = p.x - at.x, v = p.y - at.y;
        if (!rotated) return {rect.origin.x + (fx ? qw - u : u), rect.origin.y + (fy ? v : qh - v)};
        // A rotated frame is stored on its side, so local height runs along the texture's x, while
        // the rectangle's size stays that of the upright picture.
        return {rect.origin.x + (fy ? qh - v : v), rect.origin.y + (fx ? qw - u : u)};
    };
    vertices_.clear();
    for (size_t k = 0; k + 2 < shown_.size(); k += 3) {
        std::vector<Vec2> piece = clip({shown_[k], shown_[k + 1], shown_[k + 2]}, at.x, at.y, at.x + qw, at.y + qh);
        // The clipped piece is convex, so a fan from its first point covers it; fewer than three
        // points add nothing.
        for (size_t m = 1; m + 1 < piece.size(); ++m)
            for (Vec2 q : {piece[0], piece[m], piece[m + 1]}) vertices_.push_back({nodeToWorld.apply(q), source(q)});
    }
    // Happens when the visible part lies wholly in the trimmed margin.
    if (vertices_.empty()) return;
    TriangleMesh mesh;
    mesh.texture = &tex;
    mesh.vertices = vertices_.data();
    mesh.triangleCount = vertices_.size() / 3;
    mesh.color = s.color();
    mesh.opacity = s.opacity();
    mesh.blend = s.blendFunc();
    r.drawTriangles(mesh);
}

}  // namespace tw
