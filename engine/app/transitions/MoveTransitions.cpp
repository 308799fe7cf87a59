/*
 * Draws the moving transitions by visiting the live scenes through a transform worked out afresh
 * from the progress t, so no state carries over from frame to frame. Cover and push slide by
 * offsets from the chosen edge, while the other kinds scale, turn or shift a scene about a point
 * in the window. From t = 1 on, each kind draws just the incoming scene with no transform of its
 * own.
 */
#include "engine/app/transitions/MoveTransitions.h"

#include <cmath>

#include "engine/scene/Scene.h"

namespace tw {
namespace {

constexpr float kPi = 3.14159265358979f;

// Where a scene waiting beyond `edge` sits: out of all the frame shows.
Vec2 beyond(Edge edge) {
    // The shown area includes the margins; shifting by the window's size alone could leave part of
    // a waiting scene visible in them.
    const Size win = shownArea().size;
    switch (edge) {
        case Edge::Bottom: return {0, -win.height};
        case Edge::Left: return {-win.width, 0};
        case Edge::Right: return {win.width, 0};
        case Edge::Top: return {0, win.height};
    }
    return {};
}

void visitAt(Renderer& r, Scene* s, const AffineTransform& parentToWorld, const AffineTransform& move) {
    // The move is applied first, in window points, and parentToWorld after it.
    if (s) s->visit(r, parentToWorld.after(move));
}

// Nothing to draw once a scene has shrunk to (almost) nothing.
bool visible(float scale) { return scale > 1e-3f; }

}  // namespace

// --------------------------------------------------------------------------- cover

TransitionCover* TransitionCover::create(float duration, Scene* incoming, Edge from) {
    auto* t = finishCreate(new TransitionCover(), duration, incoming);
    if (t) t->edge_ = from;
    return t;
}

// With Edge::Right and a shown width of 480, t = 0.25 gives (360, 0); the offset reaches zero at t
// = 1.
Vec2 TransitionCover::inOffset(float t) const { return beyond(edge_) * (1 - t); }

void TransitionCover::drawTransition(Renderer& r, const AffineTransform& parentToWorld, float t) {
    if (t >= 1) return in_->visit(r, parentToWorld);
    // The outgoing scene is drawn first so that the incoming one lands on top of it.
    if (out_) out_->visit(r, parentToWorld);
    const Vec2 o = inOffset(t);
    visitAt(r, in_, parentToWorld, AffineTransform::translation(o.x, o.y));
}

// ---------------------------------------------------------------------------- push

TransitionPush* TransitionPush::create(float duration, Scene* incoming, Edge from) {
    auto* t = finishCreate(new TransitionPush(), duration, incoming);
    if (t) t->edge_ = from;
    return t;
}

Vec2 TransitionPush::inOffset(float t) const { return beyond(edge_) * (1 - t); }
// Stays one full shown size away from inOffset(), so the scenes remain edge to edge: at width 480
// and t = 0.25 from the right, the old one is at -120 and the new one at 360.
Vec2 TransitionPush::outOffset(float t) const { return beyond(edge_) * -t; }

void TransitionPush::drawTransition(Renderer& r, const AffineTransform& parentToWorld, float t) {
    if (t >= 1) return in_->visit(r, parentToWorld);
    const Vec2 o = outOffset(t), i = inOffset(t);
    visitAt(r, out_, parentToWorld, AffineTransform::translation(o.x, o.y));
    visitAt(r, in_, parentToWorld, AffineTransform::translation(i.x, i.y));
}

// ----------------------------------------------------------------------------- hop

TransitionHopAndScale* TransitionHopAndScale::create(float duration, Scene* incoming) {
    return finishCreate(new TransitionHopAndScale(), duration, incoming);
}

void TransitionHopAndScale::drawTransition(Renderer& r, const AffineTransform& parentToWorld, float t) {
    if (t >= 1) return in_->visit(r, parentToWorld);
    const Size win = windowSize();
    const Vec2 centre{win.width / 2, win.height / 2};
    const float hop = win.height / 4;
    // Quarters: the old scene shrinks, hops out; the new one hops in, grows.
    if (t < 0.5f) {
        const float shrink = std::min(t / 0.25f, 1.0f);
        // Clamped to zero during the first quarter, so the scene shrinks in place before it moves.
        // At t = 0.375 it is at half size, half a window to the left and at the top of its hop, a
        // quarter of the window's height up.
        const float away = std::max(0.0f, (t - 0.25f) / 0.25f);
        const float scale = 1 - 0.5f * shrink;
        const Vec2 shift{-win.width * away, hop * std::sin(kPi * away)};
        visitAt(r, out_, parentToWorld, aroundPoint(centre, scale, scale, 0, shift));
    } else {
        // Mirrors the first half: at t = 0.625 the new scene is half a window to the right at half
        // size, and it starts to grow only after t = 0.75, once it is centred.
        const float in = std::min((t - 0.5f) / 0.25f, 1.0f);
        const float grow = std::max(0.0f, (t - 0.75f) / 0.25f);
        const float scale = 0.5f + 0.5f * grow;
        const Vec2 shift{win.width * (1 - in), hop * std::sin(kPi * in)};
        visitAt(r, in_, parentToWorld, aroundPoint(centre, scale, scale, 0, shift));
    }
}

// ------------------------------------------------------------------------- spin zoom

TransitionSpinZoom* TransitionSpinZoom::create(float duration, Scene* incoming) {
    return finishCreate(new TransitionSpinZoom(), duration, incoming);
}

void TransitionSpinZoom::drawTransition(Renderer& r, const AffineTransform& parentToWorld, float t) {
    if (t >= 1) return in_->visit(r, parentToWorld);
    const Size win = windowSize();
    const Vec2 centre{win.width / 2, win.height / 2};
    if (t < 0.5f) {
        // At t = 0.25, u is 0.5, so the old scene is at half size after one full turn.
        const float u = t * 2, scale = 1 - u;
        if (visible(scale)) visitAt(r, out_, parentToWorld, aroundPoint(centre, scale, scale, 720 * u));
    } else {
        const float u = t * 2 - 1;
        // The angle runs from -720 up to 0 degrees, so the new scene arrives upright and matches
        // the plain drawing at t = 1.
        if (visible(u)) visitAt(r, in_, parentToWorld, aroundPoint(centre, u, u, 720 * (u - 1)));
    }
}

// ----------------------------------------------------------------------- shrink, grow

TransitionShrinkGrow* TransitionShrinkGrow::create(float duration, Scene* incoming) {
    return finishCreate(new TransitionShrinkGrow(), duration, incoming);
}

void TransitionShrinkGrow::drawTransition(Renderer& r, const AffineTransform& parentToWorld, float t) {
    if (t >= 1) return in_->visit(r, parentToWorld);
    const Size win = windowSize();
    const float out = 1 - t;
    // Each scene scales about its own fixed point, a third of the width in from the left or right.
    // At t = 0.25 the old one is at 0.75 and the new one at 0.25, drawn later and so on top where
    // they overlap.
    if (visible(out)) visitAt(r, out_, parentToWorld, aroundPoint({win.width / 3, win.height / 2}, out, out, 0));
    if (visible(t)) visitAt(r, in_, parentToWorld, aroundPoint({win.width * 2 / 3, win.height / 2}, t, t, 0));
}

}  // namespace tw
