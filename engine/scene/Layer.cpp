/*
 * Connects a layer to the stage's touch and keypad dispatchers while it is on the stage. The
 * setters store what is wanted, and a separate pair of joined flags records what is registered
 * now. onEnter() joins according to the enabled flags and onExit() leaves, while a setter called
 * in between joins or leaves at once.
 */
#include "engine/scene/Layer.h"

#include "engine/scene/Stage.h"

namespace tw {
namespace {
TouchDispatcher& touches() { return Stage::instance().touchDispatcher(); }
KeypadDispatcher& keypad() { return Stage::instance().keypadDispatcher(); }
}  // namespace

Layer* Layer::create() {
    auto* l = new Layer();
    l->autorelease();
    return l;
}

Layer::Layer() {
    ignoreAnchor_ = true;
    setAnchorPoint({0.5f, 0.5f});
    // The window size is read once, here; a subclass such as ColorLayer replaces it afterwards.
    setContentSize(Stage::instance().winSize());
}

// The dispatchers retain a registered layer, so a layer only dies registered when a
// dispatcher is torn down with it.
Layer::~Layer() = default;

// ---------------------------------------------------------------------- touches

void Layer::setTouchEnabled(bool enabled) {
    if (touchEnabled_ == enabled) return;
    touchEnabled_ = enabled;
    // Off the stage only the wish is stored; onEnter() acts on it later.
    if (!running_) return;
    if (enabled)
        joinTouchDispatcher();
    else
        leaveTouchDispatcher();
}

void Layer::setTouchMode(TouchMode mode) {
    if (touchMode_ == mode) return;
    touchMode_ = mode;
    // Leaving has to come first: joinTouchDispatcher() returns at once while the joined flag is
    // set, so the new mode would not reach the dispatcher.
    if (touchJoined_) {
        leaveTouchDispatcher();
        joinTouchDispatcher();
    }
}

void Layer::setTouchPriority(int priority) {
    if (touchPriority_ == priority) return;
    touchPriority_ = priority;
    if (touchJoined_) {
        leaveTouchDispatcher();
        joinTouchDispatcher();
    }
}

void Layer::setSwallowsTouches(bool swallows) {
    if (swallowsTouches_ == swallows) return;
    swallowsTouches_ = swallows;
    // Only the targeted registration carries the swallow flag. In all-at-once mode the value is
    // just kept for a later change of mode.
    if (touchJoined_ && touchMode_ == TouchMode::OneByOne) {
        leaveTouchDispatcher();
        joinTouchDispatcher();
    }
}

void Layer::registerWithTouchDispatcher() {
    if (touchMode_ == TouchMode::OneByOne)
        touches().addTargetedReceiver(this, touchPriority_, swallowsTouches_);
    else
        touches().addAllAtOnceReceiver(this, touchPriority_);
}

void Layer::joinTouchDispatcher() {
    // A repeated join does nothing, so the layer isn't registered twice when both a setter and
    // onEnter() ask for it.
    if (touchJoined_) return;
    touchJoined_ = true;
    registerWithTouchDispatcher();
}

void Layer::leaveTouchDispatcher() {
    if (!touchJoined_) return;
    touchJoined_ = false;
    // Whichever kind the (possibly overridden) registration chose.
    touches().removeReceiver(static_cast<TargetedTouchReceiver*>(this));
    touches().removeReceiver(static_cast<AllAtOnceTouchReceiver*>(this));
}

bool Layer::touchBegan(Touch*, TouchEvent*) { return false; }
void Layer::touchMoved(Touch*, TouchEvent*) {}
void Layer::touchEnded(Touch*, TouchEvent*) {}
void Layer::touchCancelled(Touch*, TouchEvent*) {}
void Layer::touchesBegan(const TouchSet&, TouchEvent*) {}
void Layer::touchesMoved(const TouchSet&, TouchEvent*) {}
void Layer::touchesEnded(const TouchSet&, TouchEvent*) {}
void Layer::touchesCancelled(const TouchSet&, TouchEvent*) {}

// ------------------------------------------------------------------------- keys

void Layer::setKeypadEnabled(bool enabled) {
    if (keypadEnabled_ == enabled) return;
    keypadEnabled_ = enabled;
    if (!running_) return;
    if (enabled)
        joinKeypadDispatcher();
    else
        leaveKeypadDispatcher();
}

void Layer::joinKeypadDispatcher() {
    if (keypadJoined_) return;
    keypadJoined_ = true;
    keypad().addReceiver(this);
}

void Layer::leaveKeypadDispatcher() {
    if (!keypadJoined_) return;
    keypadJoined_ = false;
    keypad().removeReceiver(this);
}

void Layer::keyBackClicked() {}
void Layer::keyMenuClicked() {}

// ------------------------------------------------------------------- life cycle

void Layer::onEnter() {
    // Registered before the children enter, so among receivers of equal priority a
    // layer comes before the layers inside it.
    if (touchEnabled_) joinTouchDispatcher();
    if (keypadEnabled_) joinKeypadDispatcher();
    Node::onEnter();
}

void Layer::onExit() {
    // Called without looking at the enabled flags, since leaving is a no-op when not joined. Those
    // flags stay as they are, so a layer that enters again registers again.
    leaveTouchDispatcher();
    leaveKeypadDispatcher();
    Node::onExit();
}

}  // namespace tw
