/*
 * Draws one scene directly and the other, captured as a picture, over it through a progress timer
 * whose percentage follows t. configure() turns the shape into timer settings, while
 * drawTransition() decides which scene goes on top and keeps the timer's sprite in step with the
 * capture. From t = 1 on, the timer is bypassed and the new scene is drawn directly.
 */
#include "engine/app/transitions/WipeTransitions.h"

#include "engine/app/Director.h"
#include "engine/scene/Scene.h"

namespace tw {

TransitionWipe* TransitionWipe::create(float duration, Scene* incoming, WipeShape shape) {
    auto* t = finishCreate(new TransitionWipe(), duration, incoming);
    if (!t) return nullptr;
    t->shape_ = shape;
    t->timer_ = RefPtr<ProgressTimer>::retain(ProgressTimer::create(nullptr));
    t->configure(0);
    return t;
}

// At t = 0.25 ToCentre shows 75 percent of the old scene, and the other shapes 25 percent of the
// new one.
void TransitionWipe::configure(float t) {
    ProgressTimer& p = *timer_;
    switch (shape_) {
        case WipeShape::FromCorner:
            // The midpoint is where the bar grows from, and the change rate picks the axes that
            // grow: {1, 1} both, {1, 0} width only.
            p.setType(ProgressType::Bar), p.setMidpoint({0, 0}), p.setBarChangeRate({1, 1});
            break;
        case WipeShape::Horizontal:
            p.setType(ProgressType::Bar), p.setMidpoint({0, 0.5f}), p.setBarChangeRate({1, 0});
            break;
        case WipeShape::Vertical:
            p.setType(ProgressType::Bar), p.setMidpoint({0.5f, 0}), p.setBarChangeRate({0, 1});
            break;
        case WipeShape::FromCentre:
        case WipeShape::ToCentre:
            p.setType(ProgressType::Bar), p.setMidpoint({0.5f, 0.5f}), p.setBarChangeRate({1, 1});
            break;
        case WipeShape::Clockwise:
        case WipeShape::CounterClockwise:
            p.setType(ProgressType::Radial), p.setMidpoint({0.5f, 0.5f});
            p.setReverseDirection(shape_ == WipeShape::CounterClockwise);
            break;
    }
    // Only the shrinking kind keeps the old scene on top.
    p.setPercentage(100 * (shape_ == WipeShape::ToCentre ? 1 - t : t));
}

void TransitionWipe::drawTransition(Renderer& r, const AffineTransform& parentToWorld, float t) {
    if (t >= 1) return in_->visit(r, parentToWorld);
    const bool oldOnTop = shape_ == WipeShape::ToCentre;
    Scene* under = oldOnTop ? in_ : out_;
    Scene* top = oldOnTop ? out_ : in_;
    if (under) under->visit(r, parentToWorld);
    if (!top) return;
    picture_.capture(r, top);
    Texture* tex = picture_.texture();
    // The rectangle is compared too, since the same texture can come back with a different part of
    // it shown.
    if (tex != shownTexture_ || !sprite_ || !(sprite_->textureRect() == picture_.shownRect())) {
        // The timer shows all of the picture over the shown area, scaled from pixels to points.
        shownTexture_ = tex;
        sprite_ = RefPtr<Sprite>::retain(Sprite::createWithTexture(tex, picture_.shownRect()));
        timer_->setSprite(sprite_.get());
        timer_->setAnchorPoint({0, 0});
        timer_->setReachesMargins(true);
        // At a content scale of 2, a picture 1920 pixels wide is drawn at 0.5 and covers 960
        // points.
        const float s = Director::instance().contentScale();
        timer_->setScale(s > 0 ? 1 / s : 1);
    }
    // Set every frame, because the shown area may move while the sprite stays the same.
    timer_->setPosition(shownArea().origin);
    configure(t);
    timer_->visit(r, parentToWorld);
}

}  // namespace tw
