#pragma once
// Instant kinds: visibility and placement, applied at the action's first step. (The
// base class ActionInstant, which also serves as the empty instant action, lives in
// Action.h.) Every create() returns an autoreleased action.
#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"

namespace tw {

class Show : public ActionInstant {
public:
    static Show* create();
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float t) override;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    void update(float t) override;
};

class Place : public ActionInstant {
public:
    static Place* create(Vec2 position);
    void update(float t) override;

private:
    Vec2 position_;
};

// Mirrors a sprite's picture horizontally (or not); other nodes have no picture to
// mirror, which is logged.
class FlipX : public ActionInstant {
public:
    static FlipX* create(bool flipped);
    void update(float t) override;

private:
    bool flipped_ = false;
};

// Mirrors a sprite's picture vertically (or not).
class FlipY : public ActionInstant {
public:
    static FlipY* create(bool flipped);
    void update(float t) override;

private:
    bool flipped_ = false;
};

}  // namespace tw
