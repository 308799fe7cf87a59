#pragma once
// Phase selection: five phase buttons fly in from the top right (three treatments on
// top, the gift and the paint studio below) and a back arrow leads to character
// selection. Every phase is open at any time, in any order.
#include "shell/SceneMaker.h"
#include "kit/ui/XTLayer.h"
#include "engine/base/Geometry.h"

class ZorImage;

class Phase_Select : public XTLayer {
public:
    // Autoreleased: a scene holding one new Phase_Select.
    static tw::Scene* scene() { return SceneMaker::scene<Phase_Select>(); }
    // Autoreleased; null only when the layer cannot be set up.
    static Phase_Select* create() { return SceneMaker::create<Phase_Select>(); }

    void button_entry(float dt);
    void tools_repeat(float dt);
    void tools_action(float dt);
    void phase1_call(float dt);
    void phase2_call(float dt);
    void phase3_call(float dt);
    void phase4_call(float dt);
    void phase5_call(float dt);
    void main_call(float dt);

    void xtTouchesBegan(const tw::TouchSet& touches, tw::TouchEvent* event) override;
    void xtTouchesMoved(const tw::TouchSet& touches, tw::TouchEvent* event) override;
    void xtTouchesEnded(const tw::TouchSet& touches, tw::TouchEvent* event) override;
    void xtDoubleTapGesture(tw::Point position) override;
    void keyBackClicked() override;

    void ScaleMyView_Init();
    void ScaleMyView(float dt);
    // The host message-bridge selector; the message needs no answer.
    void ChangeLabelSelector(tw::Node* node, void* data);

    ZorImage* background = nullptr;
    ZorImage* back_button = nullptr;
    ZorImage* phase_buttons[5] = {};
    int jump_step = 0;
    tw::Point touch_point;

protected:
    friend struct SceneMaker;
    Phase_Select() = default;
    bool init();

private:
    // The press every button of this screen gives: click, freeze, squash back from nothing.
    void press(ZorImage* button);
    // A phase button's scene, by the name it is known under.
    // What each phase button opens, in button order.
    static tw::Scene* (*const kPhaseScenes[5])();
    // Leaves for phase `index` (0-based) with the tile wave.
    void open_phase(int index);
    void inspect();
};
