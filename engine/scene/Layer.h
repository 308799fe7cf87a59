#pragma once
// A window-sized node that can hear touches and the hardware keys. It is anchored at
// its centre but placed by its bottom-left corner, so a layer at (0, 0) covers the
// window exactly.
//
// Touch delivery is switched on with setTouchEnabled: by default the layer hears the
// touches no targeted receiver swallowed, as sets, at priority 0. In one-by-one mode it
// is a targeted receiver instead (touchBegan claims). Either way it registers when it
// enters the stage and unregisters when it leaves; a subclass that needs another
// registration overrides registerWithTouchDispatcher().
#include "engine/input/KeypadDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Node.h"

namespace tw {

enum class TouchMode { AllAtOnce, OneByOne };

class Layer : public Node,
              public TargetedTouchReceiver,
              public AllAtOnceTouchReceiver,
              public KeypadReceiver {
public:
    // Autoreleased.
    static Layer* create();
    ~Layer() override;
    const char* typeName() const override { return "layer"; }

    // --- touches --------------------------------------------------------------
    // Off unregisters at once; on registers at once when the layer is on the stage.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    // Changing any of these while registered registers again with the new values.
    void setTouchMode(TouchMode mode);
    TouchMode touchMode() const { return touchMode_; }
    void setTouchPriority(int priority);
    int touchPriority() const { return touchPriority_; }
    // One-by-one mode only: whether a claimed touch is kept from everyone after.
    void setSwallowsTouches(bool swallows);
    bool swallowsTouches() const { return swallowsTouches_; }
    // Registers with the stage's touch dispatcher as mode, priority and swallowing say.
    virtual void registerWithTouchDispatcher();

    // One-by-one mode. The layer itself claims nothing.
    bool touchBegan(Touch* touch, TouchEvent* event) override;
    void touchMoved(Touch* touch, TouchEvent* event) override;
    void touchEnded(Touch* touch, TouchEvent* event) override;
    void touchCancelled(Touch* touch, TouchEvent* event) override;
    // All-at-once mode.
    void touchesBegan(const TouchSet& touches, TouchEvent* event) override;
    void touchesMoved(const TouchSet& touches, TouchEvent* event) override;
    void touchesEnded(const TouchSet& touches, TouchEvent* event) override;
    void touchesCancelled(const TouchSet& touches, TouchEvent* event) override;

    // --- keys -----------------------------------------------------------------
    // Like touches: registered while on the stage, off unregisters at once.
    void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return keypadEnabled_; }
    void keyBackClicked() override;
    void keyMenuClicked() override;

    // --- life cycle -----------------------------------------------------------
    void onEnter() override;
    void onExit() override;

protected:
    Layer();
    void joinTouchDispatcher();
    void leaveTouchDispatcher();
    void joinKeypadDispatcher();
    void leaveKeypadDispatcher();

    bool touchEnabled_ = false;
    TouchMode touchMode_ = TouchMode::AllAtOnce;
    int touchPriority_ = 0;
    bool swallowsTouches_ = true;
    bool keypadEnabled_ = false;

private:
    bool touchJoined_ = false;
    bool keypadJoined_ = false;
};

}  // namespace tw
