/*
 * Changes a node's position, scale, rotation, opacity or colour over time. startWithTarget()
 * records the node's value and must come before update(t), which works out the new value from that
 * record and t instead of adding to the last frame, so rounding does not build up. MoveBy and
 * JumpBy also shift their record when something else moves the node; the others overwrite such
 * changes. ScaleBy and TintBy work out an end value at start and leave the interpolation to
 * ScaleTo and TintTo. An overshooting ease can pass t outside 0..1.
 */
#include "engine/actions/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace tw {
namespace {

// Exact at t = 1, so an action's last step puts the value itself, not a rounded sum.
float lerp(float a, float b, float t) { return t == 1.0f ? b : a + (b - a) * t; }
Vec2 lerp(Vec2 a, Vec2 b, float t) { return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)}; }

// Rounds to the nearest whole number, then clamps, because an overshooting ease can take a channel
// past its range. Without the clamp, 260 would wrap to 4 in the cast.
uint8_t toChannel(float v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// Height of the arcs above the straight path at progress t; zero at every landing.
float arc(float height, int jumps, float t) {
    if (jumps <= 0 || height == 0) return 0;
    // Each jump takes an equal share of the progress, and frac is the position within the current
    // one. With 2 jumps, t = 0.25 gives frac 0.5, the top of the first arc, and t = 0.5 gives 0, a
    // landing.
    float frac = std::fmod(t * static_cast<float>(jumps), 1.0f);
    // fmod keeps the sign of its input, so a t below 0 gives a negative frac. Moving -0.25 to 0.75
    // keeps the arc from dipping below the path.
    if (frac < 0) frac += 1.0f;
    // A parabola that is 0 at both ends and equals height at frac 0.5, where 4 * 0.5 * 0.5 is 1.
    return height * 4 * frac * (1 - frac);
}

template <class A>
A* make(float duration) {
    auto* a = new A();
    a->initWithDuration(duration);
    a->autorelease();
    return a;
}

}  // namespace

// ------------------------------------------------------------------------------ move

MoveBy* MoveBy::create(float duration, Vec2 delta) {
    auto* a = make<MoveBy>(duration);
    a->delta_ = delta;
    return a;
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Both start equal, so the first update() sees only movement made after this point.
    start_ = previous_ = target ? target->position() : Vec2{};
}

void MoveBy::update(float t) {
    if (!target_) return;
    // Whatever moved the node since our last step moves our path with it.
    start_ += target_->position() - previous_;
    // With a delta of 100, t = 0.1 puts x at 10. If another action then moves the node to 15,
    // start_ becomes 5 and t = 0.2 gives 25, so both movements count.
    Vec2 p = start_ + delta_ * t;
    target_->setPosition(p);
    // Remembers what was written here; otherwise the next update() would take this step for
    // outside movement and add it again.
    previous_ = p;
}

MoveTo* MoveTo::create(float duration, Vec2 position) {
    auto* a = make<MoveTo>(duration);
    a->end_ = position;
    return a;
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target ? target->position() : Vec2{};
}

void MoveTo::update(float t) {
    // Works from the recorded start to a fixed end, so movement by others in between is
    // overwritten.
    if (target_) target_->setPosition(lerp(start_, end_, t));
}

// ------------------------------------------------------------------------------ jump

JumpBy* JumpBy::create(float duration, Vec2 delta, float height, int jumps) {
    auto* a = make<JumpBy>(duration);
    a->delta_ = delta;
    a->height_ = height;
    // A negative count becomes 0, which arc() treats as a flat path.
    a->jumps_ = std::max(jumps, 0);
    return a;
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target ? target->position() : Vec2{};
}

void JumpBy::update(float t) {
    if (!target_) return;
    start_ += target_->position() - previous_;
    Vec2 p = start_ + delta_ * t;
    p.y += arc(height_, jumps_, t);
    target_->setPosition(p);
    // Stored with the arc height included, so the height is not mistaken for outside movement and
    // added to start_ at the next step.
    previous_ = p;
}

JumpTo* JumpTo::create(float duration, Vec2 position, float height, int jumps) {
    auto* a = make<JumpTo>(duration);
    a->end_ = position;
    a->height_ = height;
    a->jumps_ = std::max(jumps, 0);
    return a;
}

void JumpTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target ? target->position() : Vec2{};
}

void JumpTo::update(float t) {
    if (!target_) return;
    Vec2 p = lerp(start_, end_, t);
    // The arc is left out at t = 1, so the node lands on end_ itself.
    if (t != 1.0f) p.y += arc(height_, jumps_, t);
    target_->setPosition(p);
}

// ----------------------------------------------------------------------------- scale

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* a = make<ScaleTo>(duration);
    a->endX_ = scaleX;
    a->endY_ = scaleY;
    return a;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    startX_ = target->scaleX();
    startY_ = target->scaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(lerp(startX_, endX_, t));
    target_->setScaleY(lerp(startY_, endY_, t));
}

ScaleBy* ScaleBy::create(float duration, float factor) { return create(duration, factor, factor); }

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    auto* a = make<ScaleBy>(duration);
    a->factorX_ = factorX;
    a->factorY_ = factorY;
    return a;
}

void ScaleBy::startWithTarget(Node* target) {
    // The base call must come first, since it reads the scale that the end is worked out from. A
    // node at 2 with factor 1.5 ends at 3; started again from there, it ends at 4.5.
    ScaleTo::startWithTarget(target);
    endX_ = startX_ * factorX_;
    endY_ = startY_ * factorY_;
}

// -------------------------------------------------------------------------- rotation

RotateTo* RotateTo::create(float duration, float angle) {
    auto* a = make<RotateTo>(duration);
    a->end_ = angle;
    return a;
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target ? target->rotation() : 0;
}

void RotateTo::update(float t) {
    // Plain interpolation of the number, with no search for the shorter way round: from 350 to 10
    // it passes through 180.
    if (target_) target_->setRotation(lerp(start_, end_, t));
}

RotateBy* RotateBy::create(float duration, float angle) {
    auto* a = make<RotateBy>(duration);
    a->angle_ = angle;
    return a;
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target ? target->rotation() : 0;
}

void RotateBy::update(float t) {
    // Unlike MoveBy, this keeps the start fixed, so a rotation set by others meanwhile is lost at
    // the next step.
    if (target_) target_->setRotation(start_ + angle_ * t);
}

// ------------------------------------------------------------------------------ fade

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* a = make<FadeTo>(duration);
    a->end_ = opacity;
    return a;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target ? target->opacity() : 255;
}

void FadeTo::update(float t) {
    if (target_) target_->setOpacity(toChannel(lerp(start_, end_, t)));
}

FadeIn* FadeIn::create(float duration) {
    auto* a = make<FadeIn>(duration);
    a->end_ = 255;
    return a;
}

FadeOut* FadeOut::create(float duration) {
    auto* a = make<FadeOut>(duration);
    a->end_ = 0;
    return a;
}

// ------------------------------------------------------------------------------ tint

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    auto* a = make<TintTo>(duration);
    a->end_[0] = r;
    a->end_[1] = g;
    a->end_[2] = b;
    return a;
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    Color3B c = target->color();
    start_[0] = c.r;
    start_[1] = c.g;
    start_[2] = c.b;
}

void TintTo::update(float t) {
    if (!target_) return;
    target_->setColor({toChannel(lerp(start_[0], end_[0], t)), toChannel(lerp(start_[1], end_[1], t)),
                       toChannel(lerp(start_[2], end_[2], t))});
}

TintBy* TintBy::create(float duration, int16_t dr, int16_t dg, int16_t db) {
    auto* a = make<TintBy>(duration);
    a->delta_[0] = dr;
    a->delta_[1] = dg;
    a->delta_[2] = db;
    return a;
}

void TintBy::startWithTarget(Node* target) {
    TintTo::startWithTarget(target);
    // Clamping the end, not each step, spreads the change over the whole duration. A channel at
    // 200 with a delta of 100 heads for 255 and is at 228 halfway, where an unclamped end would
    // already give 250.
    for (int i = 0; i < 3; ++i) end_[i] = std::clamp(start_[i] + delta_[i], 0.0f, 255.0f);
}

// ----------------------------------------------------------------------------- delay

DelayTime* DelayTime::create(float duration) { return make<DelayTime>(duration); }

}  // namespace tw
