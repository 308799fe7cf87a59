/*
 * Each action makes one change to its target node in update() and ignores the progress value.
 * Without a target, nothing happens. The flips also need the node to be a Sprite, which spriteOf()
 * checks.
 */
#include "engine/actions/ActionInstant.h"

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace tw {
namespace {
// The autoreleased object is still alive on return, so create() can fill in its fields afterwards.
template <class A>
A* make() {
    auto* a = new A();
    a->autorelease();
    return a;
}
// Null covers both a missing node, passed over silently, and a node of another type, which is
// logged.
Sprite* spriteOf(Node* n, const char* kind) {
    auto* s = dynamic_cast<Sprite*>(n);
    if (n && !s) logError("%s: the node (%s) is not a sprite; nothing to mirror", kind, n->typeName());
    return s;
}
}  // namespace

Show* Show::create() { return make<Show>(); }
void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return make<Hide>(); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() { return make<ToggleVisibility>(); }
void ToggleVisibility::update(float) {
    // Reads the visibility at run time, so running it twice restores the first state.
    if (target_) target_->setVisible(!target_->isVisible());
}

Place* Place::create(Vec2 position) {
    auto* a = make<Place>();
    a->position_ = position;
    return a;
}
void Place::update(float) {
    if (target_) target_->setPosition(position_);
}

FlipX* FlipX::create(bool flipped) {
    auto* a = make<FlipX>();
    a->flipped_ = flipped;
    return a;
}
void FlipX::update(float) {
    if (Sprite* s = spriteOf(target_, "FlipX")) s->setFlipX(flipped_);
}

FlipY* FlipY::create(bool flipped) {
    auto* a = make<FlipY>();
    a->flipped_ = flipped;
    return a;
}
void FlipY::update(float) {
    if (Sprite* s = spriteOf(target_, "FlipY")) s->setFlipY(flipped_);
}

}  // namespace tw
