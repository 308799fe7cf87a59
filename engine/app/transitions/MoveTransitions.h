#pragma once
// Transitions that move, scale and turn whole scenes: covers and pushes from an edge,
// the hop, the spin and the shrink-and-grow. Both scenes are drawn directly through a
// transform, with no picture in between. Every create() returns an autoreleased
// transition (null without a scene).
#include "engine/app/transitions/CapturedScene.h"

namespace tw {

// The edge the new scene comes in from.
enum class Edge { Bottom, Left, Right, Top };

// The new scene slides in over the old one, which stays put.
class TransitionCover : public EffectTransition {
public:
    static TransitionCover* create(float duration, Scene* incoming, Edge from);
    Edge edge() const { return edge_; }
    // Where each scene's origin is at progress t (window points).
    Vec2 inOffset(float t) const;

protected:
    void drawTransition(Renderer& r, const AffineTransform& parentToWorld, float t) override;

private:
    TransitionCover() = default;
    Edge edge_ = Edge::Right;
};

// The new scene slides in and pushes the old one out at the other side.
class TransitionPush : public EffectTransition {
public:
    static TransitionPush* create(float duration, Scene* incoming, Edge from);
    Edge edge() const { return edge_; }
    Vec2 inOffset(float t) const;
    Vec2 outOffset(float t) const;

protected:
    void drawTransition(Renderer& r, const AffineTransform& parentToWorld, float t) override;

private:
    TransitionPush() = default;
    Edge edge_ = Edge::Right;
};

// The old scene shrinks to half and hops out to the left; the new one hops in from the
// right at half size and grows.
class TransitionHopAndScale : public EffectTransition {
public:
    static TransitionHopAndScale* create(float duration, Scene* incoming);

protected:
    void drawTransition(Renderer& r, const AffineTransform& parentToWorld, float t) override;

private:
    TransitionHopAndScale() = default;
};

// The old scene spins twice as it shrinks to nothing; the new one spins in as it grows.
class TransitionSpinZoom : public EffectTransition {
public:
    static TransitionSpinZoom* create(float duration, Scene* incoming);

protected:
    void drawTransition(Renderer& r, const AffineTransform& parentToWorld, float t) override;

private:
    TransitionSpinZoom() = default;
};

// At once the old scene shrinks away to the left third, the new one grows from the right.
class TransitionShrinkGrow : public EffectTransition {
public:
    static TransitionShrinkGrow* create(float duration, Scene* incoming);

protected:
    void drawTransition(Renderer& r, const AffineTransform& parentToWorld, float t) override;

private:
    TransitionShrinkGrow() = default;
};

}  // namespace tw
