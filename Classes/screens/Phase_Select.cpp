/*
 * Runs the phase choice mostly by timers that init sets going: one sends the buttons flying in,
 * one starts a round of hops every five seconds, one keeps the screen fit up to date. A touch is
 * tested against the buttons in order; the first one hit goes through press, which switches
 * touches off, and a short timer then makes the matching phase call. The five phase calls meet in
 * open_phase, where the index picks a scene from kPhaseScenes. Button order is shared by
 * kPhaseButtons, kCalls, kPhaseScenes and the picture names, so it has to change in all of them
 * together.
 */
#include "screens/Phase_Select.h"

#include "shell/DesignSpace.h"
#include "shell/GameGlobals.h"
#include "shell/GoogleAnalytics.h"
#include "shell/ScreenFit.h"
#include "screens/SelectionView.h"
#include "design/Design.h"
#include "treatment/Phase1_View.h"
#include "treatment/Phase3_View.h"
#include "treatment/Phase2_View.h"
#include "kit/effects/ZorActionEffects.h"
#include "kit/actions/ZorEaseBackInOut.h"
#include "kit/actions/ZorEaseElasticOut.h"
#include "kit/ZorImage.h"
#include "kit/actions/ZorJumpBy.h"
#include "kit/actions/ZorMoveTo.h"
#include "kit/ZorNavigation.h"
#include "kit/ZorSound.h"
#include "kit/ZorString.h"
#include "kit/ZorTimer.h"
#include "shell/demoClass.h"
#include "treatment/Phase4_View.h"
#include "engine/app/Director.h"
#include "engine/base/StateRegistry.h"
#include "engine/base/Log.h"
#include "engine/platform/HostBridge.h"

namespace {


constexpr float kElasticPeriod = 1.0f;

// Positions are in layout units; page::x and page::y convert them when the flight starts. Entry i
// belongs to phase button i + 1.
struct PhaseButton {
    float x, y;      // where it comes to rest
    float seconds;   // how long it flies
};
// Three treatments on top, the gift and the paint studio below; 5 lands before 4.
constexpr PhaseButton kPhaseButtons[5] = {
    {140, 650, 0.6f}, {380, 650, 0.8f}, {620, 650, 1.0f}, {250, 350, 1.4f}, {510, 350, 1.2f}};
// Right of the 768-wide layout. All five wait on this one spot until button_entry sends them off.
constexpr tw::Point kPhaseButtonStart{1000, 1000};

// Time between the press and the scene change, so that the squash can be seen first.
constexpr float kPhaseDelay = 0.2f;
constexpr float kBackDelay = 0.3f;

constexpr const char* kSelectorGroup = "HelloWorldSelectors";

}  // namespace

bool Phase_Select::init() {
    GoogleAnalytics* analytics = GoogleAnalytics::create();
    if (analytics) {
        addChild(analytics);
        analytics->call_google_analytics("PhaseSelect");
    }

    setTouchEnabled(true);
    setKeypadEnabled(true);
    demoClass::ZorPromotion_ShowMoreButton();

    background = page::picture(this, "phase_select_scr_bg.png", 384, 512);
    background->setExtendsToMargins(true);
    back_button = page::picture(this, "privios.png", 120, 870);
    back_button->applyScale(page::meanScale());
    // The array counts from 0 and the pictures from 1: phase_buttons[0] shows
    // phase_select_scr_phase-1.png.
    for (int i = 0; i < 5; ++i) {
        phase_buttons[i] = page::picture(this, ZorString::stringWithFormat("phase_select_scr_phase-%d.png", i + 1)->str(),
                                         kPhaseButtonStart.x, kPhaseButtonStart.y);
        phase_buttons[i]->applyScale(page::meanScale());
    }

    // The longest flight takes 1.4 seconds, so the last button comes to rest 1.9 seconds after
    // init, well before the first hops at 5 seconds.
    ZorTimer::ZorScheduleOnce(this, &Phase_Select::button_entry, 0.5f);
    ZorTimer::ZorSchedule(this, &Phase_Select::tools_repeat, 5.0f);

    // SelectionView registers under the same group name. Clearing the group first leaves this
    // layer's selector as the only one in it.
    tw::HostBridge::RemoveSelectorsInGroup(kSelectorGroup);
    tw::HostBridge::AddSelector(kSelectorGroup, "ChangeLabelSelector", this,
                                tw::callNodeDataSelector(&Phase_Select::ChangeLabelSelector));
    demoClass::ZorPromotion_ShowHomeScreenPopup(false);

    ScaleMyView_Init();
    ZorTimer::ZorSchedule(this, &Phase_Select::ScaleMyView);

    inspect();
    return true;
}

void Phase_Select::inspect() {
    // The registry gets the addresses of the fields, not their present values, so it can follow
    // later changes. The length given for phase_buttons must stay that of the array.
    auto& registry = tw::StateRegistry::instance();
    registry.setClassName(this, "Phase_Select");
    registry.watchNode(this, "background", &background);
    registry.watchNode(this, "back_button", &back_button);
    registry.watchNodeArray(this, "phase_buttons", phase_buttons, 5);
    registry.watchInt(this, "jump_step", &jump_step);
    registry.watchFloat(this, "touch_point.x", &touch_point.x);
    registry.watchFloat(this, "touch_point.y", &touch_point.y);
}

void Phase_Select::button_entry(float) {
    for (int i = 0; i < 5; ++i)
        phase_buttons[i]->applyAction(ZorEaseElasticOut::applyEaseElasticOut(
            ZorMoveTo::applyMove(kPhaseButtons[i].seconds, page::x(kPhaseButtons[i].x), page::y(kPhaseButtons[i].y)),
            kElasticPeriod));
}

void Phase_Select::tools_repeat(float) {
    // Each round begins at the first button again; tools_action counts on from here, one button
    // per tick.
    jump_step = 0;
    ZorTimer::ZorSchedule(this, &Phase_Select::tools_action, 0.1f, 4, 0.1f);
}

void Phase_Select::tools_action(float) {
    // The range check keeps an extra tick from indexing past the fifth button. Hops start a tenth
    // of a second apart and last a second, so they overlap and run through the buttons as a wave.
    // With no x or y offset each hop ends where it began.
    if (jump_step >= 0 && jump_step < 5)
        phase_buttons[jump_step]->applyAction(
            ZorEaseBackInOut::applyAction(ZorJumpBy::applyJump(1.0f, 0, 0, page::y(15), 1)));
    ++jump_step;
}

void Phase_Select::press(ZorImage* button) {
    ZorSound::playEffect("other button.mp3");
    // Only the layer's own actions: the buttons keep their flights and hops.
    stopAllActions();
    // Nothing in this class switches touches on again, so whoever calls press has to schedule a
    // scene change as well.
    setTouchEnabled(false);
    ZorActionEffects::ZorEntryAction(button, 0.1f, ActionEffectSquash);
    button->applyScale(0);
}

void Phase_Select::xtTouchesBegan(const tw::TouchSet& touches, tw::TouchEvent*) {
    if (touches.size() == 0) return;
    touch_point = (*touches.begin())->location();
    // Hit boxes live in the layer's space, which the host's squeeze may have scaled.
    const tw::Point p = convertToNodeSpace(touch_point);

    using Call = void (Phase_Select::*)(float);
    // The timer callback carries no index, so each button needs a method of its own. A hit at i =
    // 3 schedules phase4_call, which hands 3 to open_phase.
    static constexpr Call kCalls[5] = {&Phase_Select::phase1_call, &Phase_Select::phase2_call,
                                       &Phase_Select::phase3_call, &Phase_Select::phase4_call,
                                       &Phase_Select::phase5_call};
    bool acted = false;
    // The loop ends at the first hit: where two boxes overlap the lower index wins, and one touch
    // cannot schedule two scenes.
    for (int i = 0; i < 5 && !acted; ++i) {
        if (!phase_buttons[i]->boundingBox().containsPoint(p)) continue;
        acted = true;
        press(phase_buttons[i]);
        ZorTimer::ZorScheduleOnce(this, kCalls[i], kPhaseDelay);
    }
    if (!acted && back_button->boundingBox().containsPoint(p)) {
        press(back_button);
        ZorTimer::ZorScheduleOnce(this, &Phase_Select::main_call, kBackDelay);
    }

    logTouchPoint(touch_point);
}

void Phase_Select::xtTouchesMoved(const tw::TouchSet& touches, tw::TouchEvent*) {
    if (touches.size() == 0) return;
    touch_point = (*touches.begin())->location();
    logTouchPoint(touch_point);
}

void Phase_Select::xtTouchesEnded(const tw::TouchSet& touches, tw::TouchEvent* event) {
    xtTouchesMoved(touches, event);
}

void Phase_Select::xtDoubleTapGesture(tw::Point) {
    logTouchPoint(touch_point);
}

tw::Scene* (*const Phase_Select::kPhaseScenes[5])() = {&Phase1_View::scene, &Phase2_View::scene, &Phase3_View::scene,
                                                       &Phase4_View::scene, &Design::scene};

void Phase_Select::open_phase(int index) {
    // The index is not checked against the table; the callers pass the constants 0 to 4. The table
    // holds functions, so only the chosen scene gets built.
    demoClass::ZorPromotion_HideMoreButton();
    ZorNavigation::presentView(kPhaseScenes[index](), TileWaveToBottomLeft, 0.3f);
}

void Phase_Select::phase1_call(float) { open_phase(0); }
void Phase_Select::phase2_call(float) { open_phase(1); }
void Phase_Select::phase3_call(float) { open_phase(2); }
void Phase_Select::phase4_call(float) { open_phase(3); }
void Phase_Select::phase5_call(float) { open_phase(4); }

void Phase_Select::main_call(float) {
    // The more button is left showing, unlike in open_phase, because SelectionView::init asks for
    // it anyway.
    ZorNavigation::presentView(SelectionView::scene(), TileWaveToBottomLeft, 0.3f);
}

// Phase selection and the phases go back to character selection at once.
void Phase_Select::keyBackClicked() {
    ZorNavigation::presentView(SelectionView::scene());
    tw::logInfo("Tested OK");
}

void Phase_Select::ScaleMyView_Init() { screenFitInit(this); }
void Phase_Select::ScaleMyView(float) { screenFitUpdate(this); }

void Phase_Select::ChangeLabelSelector(tw::Node*, void*) {}
