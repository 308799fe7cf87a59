#pragma once
// The interval kinds: move, jump, scale, rotate, fade, tint and delay. (The base class
// ActionInterval lives in Action.h.)
//
// "To" kinds go from the node's state when started to a fixed value and end exactly on
// it. "By" kinds add a change to the state they start from; the position ones also
// follow moves made by others while they run (two moves on one node add up).
// Every create() returns an autoreleased action.
#include <cstdint>

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"

namespace tw {

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Vec2 delta() const { return delta_; }

protected:
    Vec2 delta_;
    Vec2 start_;
    Vec2 previous_;
};

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, Vec2 position);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 start_;
    Vec2 end_;
};

// `jumps` arcs of `height` above the straight path; a zero delta jumps in place.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, Vec2 delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 delta_;
    float height_ = 0;
    int jumps_ = 1;
    Vec2 start_;
    Vec2 previous_;
};

class JumpTo : public ActionInterval {
public:
    static JumpTo* create(float duration, Vec2 position, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 end_;
    float height_ = 0;
    int jumps_ = 1;
    Vec2 start_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float startX_ = 1, startY_ = 1;
    float endX_ = 1, endY_ = 1;
};

// Multiplies the scale the node has when started.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float factor);
    static ScaleBy* create(float duration, float factorX, float factorY);
    void startWithTarget(Node* target) override;

protected:
    float factorX_ = 1, factorY_ = 1;
};

// Turns to an absolute angle (degrees, clockwise) the direct way, not the shortest:
// from 10 to 370 is a full turn, as asked.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float angle);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float start_ = 0;
    float end_ = 0;
};

// Turns by `angle` degrees clockwise from the rotation the node has when started.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float angle);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float angle_ = 0;
    float start_ = 0;
};

// Opacity from its value when started to `opacity` (0..255).
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float start_ = 255;
    uint8_t end_ = 255;
};

// To full opacity from the current one (a node at 0 fades in from nothing).
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
};

// To zero opacity from the current one.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float start_[3] = {255, 255, 255};
    float end_[3] = {255, 255, 255};
};

// Adds (dr, dg, db) to the colour; each channel stays within 0..255.
class TintBy : public TintTo {
public:
    static TintBy* create(float duration, int16_t dr, int16_t dg, int16_t db);
    void startWithTarget(Node* target) override;

protected:
    int16_t delta_[3] = {0, 0, 0};
};

// Waits; changes nothing.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
};

}  // namespace tw
