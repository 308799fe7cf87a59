#pragma once
// The property calls the kit's sprites, layers, buttons and menus share. Mixed into a
// kit class over the engine node it stands for, so a kit object is that engine node and
// every call is a plain member call.
#include <cmath>
#include <cstdint>

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"

namespace zor {

// An 8-bit channel as the kit takes it: the whole part of `a` (0 for negative values) reduced to
// its low 8 bits, so 256 gives 0 and 300 gives 44.
inline uint8_t lowByte(float a) {
    if (!(a >= 0)) return 0;  // negative or NaN
    return static_cast<uint8_t>(static_cast<uint64_t>(std::fmod(std::trunc(static_cast<double>(a)), 256.0)));
}

}  // namespace zor

template <class Base>
class ZorNodeOps : public Base {
public:
    void applyPosition(float x, float y) { this->setPosition(x, y); }
    // Copies another node's position.
    void applyPosition(tw::Node* node) {
        if (node) this->setPosition(node->position());
    }
    void applyPositionX(float x) { this->setPositionX(x); }
    void applyPositionY(float y) { this->setPositionY(y); }
    void applyRotation(float degrees) { this->setRotation(degrees); }
    void applyScale(float s) { this->setScale(s); }
    void applyScaleX(float s) { this->setScaleX(s); }
    void applyScaleY(float s) { this->setScaleY(s); }
    void applyHidden(bool hidden) { this->setVisible(!hidden); }
    void applyAlpha(float a) { this->setOpacity(zor::lowByte(a)); }
    void applyTag(int tag) { this->setTag(tag); }
    void applyAnchorPoint(float x, float y) { this->setAnchorPoint({x, y}); }
    // The flag is stored inverted: true here means "place by the anchor".
    void applyIgnoreAnchorePoint(bool b) { this->setIgnoreAnchorPointForPosition(!b); }
    tw::Action* applyAction(tw::Action* action) {
        if (action) this->runAction(action);
        return action;
    }
    void addObject(tw::Node* node) {
        if (node) this->addChild(node);
    }
    void applyReorder(tw::Node* child, int z) {
        if (child) this->reorderChild(child, z);
    }

    tw::Point fetchPosition() const { return this->position(); }
    float fetchPositionX() const { return this->position().x; }
    float fetchPositionY() const { return this->position().y; }
    float fetchScale() const { return this->scale(); }
    float fetchScaleX() const { return this->scaleX(); }
    float fetchScaleY() const { return this->scaleY(); }
    float fetchRotation() const { return this->rotation(); }
    float fetchAlpha() const { return static_cast<float>(this->opacity()); }
    int fetchTag() const { return this->tag(); }
    int fetchRunAction() const { return static_cast<int>(this->numberOfRunningActions()); }
    // Unscaled content size, in points.
    float fetchWidth() const { return this->contentSize().width; }
    float fetchHeight() const { return this->contentSize().height; }
    // The flag as stored (not inverted back).
    bool fetchIgnoreAnchorePoint() const { return this->isIgnoreAnchorPointForPosition(); }

protected:
    using Base::Base;
};
