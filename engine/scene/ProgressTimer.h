#pragma once
// A node that shows part of a sprite by a percentage: a bar that grows from a midpoint,
// or a radial sweep (a clock hand from twelve o'clock) about the midpoint.
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace tw {

enum class ProgressType { Radial, Bar };

class ProgressTimer : public Node {
public:
    // Autoreleased; retains the sprite (null: a timer that shows nothing until given one).
    // Starts radial, at 0 %, midpoint (0.5, 0.5), bar change rate (1, 1).
    static ProgressTimer* create(Sprite* sprite);
    const char* typeName() const override { return "progress_timer"; }

    // The content size follows the sprite's. The sprite's own position, scale and
    // rotation are not used: it is drawn in the timer's space.
    void setSprite(Sprite* sprite);
    Sprite* sprite() const { return sprite_.get(); }
    void setType(ProgressType t) { type_ = t; }
    ProgressType type() const { return type_; }
    // Clamped to 0..100. Virtual: timers with several pictures switch them here.
    virtual void setPercentage(float p);
    float percentage() const { return percentage_; }
    // In unit coordinates of the sprite, clamped to 0..1. Radial: the centre of the sweep.
    // Bar: where the bar grows from (0 the left or bottom edge, 1 the right or top edge,
    // 0.5 both ways from the middle).
    void setMidpoint(Vec2 m);
    Vec2 midpoint() const { return midpoint_; }
    // Bar only: how much each axis follows the percentage (0 stays whole, 1 grows from
    // nothing); clamped to 0..1.
    void setBarChangeRate(Vec2 r);
    Vec2 barChangeRate() const { return rate_; }
    // Radial: sweeps counter-clockwise. Bar: grows from the mirrored midpoint.
    void setReverseDirection(bool r) { reverse_ = r; }
    bool isReverseDirection() const { return reverse_; }

    // Colour and opacity are the sprite's.
    void setOpacity(uint8_t o) override;
    void setColor(Color3B c) override;

    // The shown part as a polygon fan in local points (tests and drawing): triangles,
    // three points each, inside the content rectangle.
    const std::vector<Vec2>& shownTriangles();

    void draw(Renderer& r, const AffineTransform& nodeToWorld) override;

protected:
    // Derived timers are created by their own factories.
    ProgressTimer() = default;

private:
    void rebuild();

    RefPtr<Sprite> sprite_;
    ProgressType type_ = ProgressType::Radial;
    float percentage_ = 0;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 rate_{1, 1};
    bool reverse_ = false;
    std::vector<Vec2> shown_;
    std::vector<MeshVertex> vertices_;
};

}  // namespace tw
