/*
 * Swaps the patient on stage and leads on to phase selection. The global all_character holds the
 * chosen patient as 1 to 4, while previous_index and current_index are 0-based array positions. A
 * touch on another portrait updates these and sets swap_busy; character_in then sends the old
 * patient off, character_out brings the new one on half a second later, and set_touch clears
 * swap_busy a second after that. Until then new touches are only stored and logged. Touching the
 * patient makes it jump and schedules phase_call. Each patient is a body and a face picture that
 * have to be moved alike.
 */
#include "screens/SelectionView.h"

#include <vector>

#include "shell/DesignSpace.h"
#include "shell/GameGlobals.h"
#include "screens/HelloWorld.h"
#include "screens/Phase_Select.h"
#include "shell/ScreenFit.h"
#include "kit/effects/ZorActionEffects.h"
#include "kit/actions/ZorDelayTime.h"
#include "kit/actions/ZorEaseBackInOut.h"
#include "kit/actions/ZorEaseElasticOut.h"
#include "kit/ZorImage.h"
#include "kit/actions/ZorJumpBy.h"
#include "kit/actions/ZorJumpTo.h"
#include "kit/actions/ZorMoveTo.h"
#include "kit/ZorNavigation.h"
#include "kit/actions/ZorRepeatForever.h"
#include "kit/actions/ZorScaleTo.h"
#include "kit/actions/ZorSequence.h"
#include "kit/ZorSound.h"
#include "kit/ZorString.h"
#include "kit/ZorTimer.h"
#include "shell/demoClass.h"
#include "engine/actions/Animate.h"
#include "engine/app/Director.h"
#include "engine/base/StateRegistry.h"
#include "engine/base/Log.h"
#include "engine/platform/HostBridge.h"
#include "engine/scene/Animation.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/SpriteFrameCache.h"

namespace {

constexpr float kElasticPeriod = 1.0f;
// Patients wait off screen at this x; the one shown stands at kStageX.
constexpr float kOffStageX = -500;
constexpr float kStageX = 310;
constexpr float kFaceY = 712;

struct PatientStart {
    float x, faceY, bodyY;
};
// Patient 1 starts on stage, which matches the initial current_index of 0. The faces share one
// height but each body has its own, so the swap reads a body's current y where it uses kFaceY for
// a face.
constexpr PatientStart kPatients[4] = {
    {kStageX, kFaceY, 300}, {kOffStageX, kFaceY, 320}, {kOffStageX, kFaceY, 302}, {kOffStageX, kFaceY, 322}};

// Start and home differ only in x, 1050 against 600, so each portrait slides in level from beyond
// the 768-wide layout.
constexpr tw::Point kButtonStart[4] = {{1050, 900}, {1050, 680}, {1050, 460}, {1050, 240}};
constexpr tw::Point kButtonHome[4] = {{600, 900}, {600, 680}, {600, 460}, {600, 240}};
// Each portrait lands 0.2 seconds after the one above it. With the half second before
// button_entry, the first rests 1.1 seconds after init and the last 1.7 seconds after it.
constexpr float kButtonEntrySeconds[4] = {0.6f, 0.8f, 1.0f, 1.2f};

struct ShelfTool {
    const char* file;
    float x, y;
};
constexpr ShelfTool kShelfTools[3] = {
    {"select_view_scr_tool-3.png", 80, 250}, {"select_view_scr_tool-2.png", 250, 250}, {"select_view_scr_tool-1.png", 480, 190}};

constexpr const char* kSelectorGroup = "HelloWorldSelectors";

// A blink: the five eyelid frames of patient `n`, a tenth of a second each.
tw::Animate* blinkOf(int n) {
    // A missing frame is logged and left out, so the blink gets shorter instead of failing. Frames
    // are looked up by names such as char2_blk_3.png, so the sheets have to be in the cache before
    // this runs.
    std::vector<tw::SpriteFrame*> frames;
    for (int f = 1; f <= 5; ++f) {
        ZorString* name = ZorString::stringWithFormat("char%d_blk_%d.png", n, f);
        tw::SpriteFrame* frame = tw::SpriteFrameCache::instance().spriteFrameByName(name->str());
        if (frame)
            frames.push_back(frame);
        else
            tw::logError("SelectionView: no blink frame %s", name->str().c_str());
    }
    // Without a single frame there is nothing to animate. init takes null to mean that this
    // patient keeps an unblinking face.
    if (frames.empty()) return nullptr;
    return tw::Animate::create(tw::Animation::createWithSpriteFrames(frames, 0.1f));
}

}  // namespace

bool SelectionView::init() {
    tw::logInfo("hideMore_called..........");

    swap_busy = 0;
    // Touches wait for the buttons (button_entry).
    setKeypadEnabled(true);
    demoClass::ZorPromotion_ShowMoreButton();
    demoClass::ShowFullScreenAd();

    background = page::picture(this, "select_view_scr_bg.png", 384, 512);
    background->setExtendsToMargins(true);
    back_button = page::picture(this, "privios.png", 120, 820);
    back_button->applyScale(page::meanScale());
    // The body is added before the face so that the face is drawn over it.
    for (int i = 0; i < 4; ++i) {
        const int n = i + 1;
        patient_bodies[i] =
            page::picture(this, ZorString::stringWithFormat("char%d_body.png", n)->str(), kPatients[i].x, kPatients[i].bodyY);
        patient_faces[i] =
            page::picture(this, ZorString::stringWithFormat("char%d_small_1.png", n)->str(), kPatients[i].x, kPatients[i].faceY);
    }
    tw::logInfo("step 1");

    // All four sheets go into the shared cache before blinkOf asks for their frames below.
    for (int n = 1; n <= 4; ++n)
        tw::SpriteFrameCache::instance().addSpriteFramesWithFile(ZorString::stringWithFormat("char%d_blk.plist", n)->str());
    tw::logInfo("step 2");

    for (int i = 0; i < 4; ++i) {
        tw::Animate* blink = blinkOf(i + 1);
        if (!blink) continue;
        // With all five frames the blink takes half a second after a pause of four, so it comes
        // round every 4.5 seconds. It is a separate action on the face, and the swap does not stop
        // it: a patient goes on blinking while walking.
        patient_faces[i]->applyAction(
            ZorRepeatForever::applyRepeatForever(ZorSequence::applySequence(ZorDelayTime::applyDelayTime(4.0f), blink)));
    }
    tw::logInfo("step 3");

    // Shelf and tools lie at depth 2 and the portraits at 3, which keeps them in front of the
    // patients, whom a swap raises to depth 1.
    shelf = page::picture(this, "select_view_scr_shelf.png", 384, 160, 2);
    shelf->setExtendsToMargins(true);
    for (int i = 0; i < 3; ++i) shelf_tools[i] = page::picture(this, kShelfTools[i].file, kShelfTools[i].x, kShelfTools[i].y, 2);
    for (int i = 0; i < 4; ++i)
        character_buttons[i] = page::picture(this, ZorString::stringWithFormat("select_view_scr_character-%d.png", i + 1)->str(),
                                       kButtonStart[i].x, kButtonStart[i].y, 3);

    ZorTimer::ZorScheduleOnce(this, &SelectionView::button_entry, 0.5f);
    ZorTimer::ZorSchedule(this, &SelectionView::tools_repeat, 5.0f);

    // button_entry and rigth_move read these homes, so they have to be filled before the first of
    // the two runs half a second from now.
    for (int i = 0; i < 4; ++i) button_homes[i] = kButtonHome[i];

    // The touch code takes the patient to send off from all_character, so after this call the
    // global has to name patient 1, the one kPatients puts on the stage.
    resetCharacterAndTasks();

    // Phase_Select uses this group name too, so its selector is dropped before this layer adds its
    // own.
    tw::HostBridge::RemoveSelectorsInGroup(kSelectorGroup);
    tw::HostBridge::AddSelector(kSelectorGroup, "ChangeLabelSelector", this,
                                tw::callNodeDataSelector(&SelectionView::ChangeLabelSelector));
    demoClass::ZorPromotion_ShowHomeScreenPopup(false);

    ScaleMyView_Init();
    ZorTimer::ZorSchedule(this, &SelectionView::ScaleMyView);

    inspect();
    return true;
}

void SelectionView::inspect() {
    // Addresses are handed over, not values: star_particle is still null here and can be followed
    // once a swap has set it. The lengths given must stay those of the arrays.
    auto& registry = tw::StateRegistry::instance();
    registry.setClassName(this, "SelectionView");
    registry.watchNode(this, "background", &background);
    registry.watchNode(this, "shelf", &shelf);
    registry.watchNodeArray(this, "shelf_tools", shelf_tools, 3);
    registry.watchNodeArray(this, "character_buttons", character_buttons, 4);
    registry.watchNodeArray(this, "patient_bodies", patient_bodies, 4);
    registry.watchNodeArray(this, "patient_faces", patient_faces, 4);
    registry.watchNode(this, "back_button", &back_button);
    registry.watchNode(this, "star_particle", &star_particle);
    registry.watchInt(this, "previous_index", &previous_index);
    registry.watchInt(this, "current_index", &current_index);
    registry.watchInt(this, "swap_busy", &swap_busy);
    registry.watchInt(this, "jump_step", &jump_step);
    registry.watchFloat(this, "touch_point.x", &touch_point.x);
    registry.watchFloat(this, "touch_point.y", &touch_point.y);
}

void SelectionView::button_entry(float) {
    for (int i = 0; i < 4; ++i)
        character_buttons[i]->applyAction(ZorEaseElasticOut::applyEaseElasticOut(
            ZorMoveTo::applyMove(kButtonEntrySeconds[i], page::x(button_homes[i].x), page::y(button_homes[i].y)), kElasticPeriod));
    // Touches start together with the flights, not after them. Hit boxes are read at the moment of
    // the touch, so a portrait can be pressed while it is still sliding.
    setTouchEnabled(true);
}

void SelectionView::tools_repeat(float) {
    // Starts the round at the top portrait; tools_action moves on by one with each tick.
    jump_step = 0;
    ZorTimer::ZorSchedule(this, &SelectionView::tools_action, 0.1f, 3, 0.1f);
}

void SelectionView::tools_action(float) {
    // Guards the four-entry array against a further tick. The hop has no x or y offset, so the
    // portrait comes down where it took off.
    if (jump_step >= 0 && jump_step < 4)
        character_buttons[jump_step]->applyAction(
            ZorEaseBackInOut::applyAction(ZorJumpBy::applyJump(1.0f, 0, 0, page::y(15), 1)));
    ++jump_step;
}

void SelectionView::xtTouchesBegan(const tw::TouchSet& touches, tw::TouchEvent*) {
    if (touches.size() == 0) return;
    touch_point = (*touches.begin())->location();
    // Hit boxes live in the layer's space, which the host's squeeze may have scaled.
    const tw::Point p = convertToNodeSpace(touch_point);

    // A swap reads current_index again half a second after the touch, in character_out. A second
    // swap before that would overwrite it and bring on the wrong patient, so portraits, arrow and
    // patients all wait for the lock.
    if (swap_busy != 1) {
        bool acted = false;
        for (int k = 1; k <= 4 && !acted; ++k) {
            ZorImage* button = character_buttons[k - 1];
            if (!button->boundingBox().containsPoint(p)) continue;
            // Set before the check for the present patient, so a touch on the portrait already
            // chosen changes nothing and is not tested against the back arrow either.
            acted = true;
            if (k == all_character) break;
            ZorSound::playEffect("other button.mp3");
            swap_busy = 1;
            // The old patient has to be read before all_character is overwritten. Going from
            // patient 1 to portrait 3 gives previous_index 0, all_character 3 and current_index 2.
            // character_in and rigth_move depend on these values, so they come after.
            previous_index = all_character - 1;
            all_character = k;
            current_index = k - 1;
            character_in();
            golden_particle();
            // star_particle is the burst golden_particle has just made, so this cannot come
            // earlier. Portrait and burst are children of the same layer, so the position carries
            // over unchanged.
            star_particle->setPosition(button->position());
            rigth_move();
        }
        if (!acted && back_button->boundingBox().containsPoint(p)) {
            back_button->stopAllActions();
            ZorSound::stopAllEffects();
            ZorSound::playEffect("other button.mp3");
            ZorActionEffects::ZorEntryAction(back_button, 0.1f, ActionEffectSquash);
            back_button->applyScale(0.1f);
            ZorNavigation::presentView(HelloWorld::scene(), TileWaveToBottomLeft, 0.5f);
        }

        for (int n = 0; n < 4; ++n) {
            // Face and body count as one target: a touch where they overlap makes the pair jump
            // once, not twice.
            if (!patient_faces[n]->boundingBox().containsPoint(p) && !patient_bodies[n]->boundingBox().containsPoint(p))
                continue;
            // This ends the blink as well, leaving the jump as the face's one action.
            patient_faces[n]->stopAllActions();
            ZorSound::stopAllEffects();
            ZorSound::playEffect("Play button.mp3");
            patient_faces[n]->applyAction(ZorJumpBy::applyJump(0.5f, 0, 0, page::y(30), 1));
            patient_bodies[n]->applyAction(ZorJumpBy::applyJump(0.5f, 0, 0, page::y(30), 1));
            // Keeps a later touch from scheduling phase_call again. The timer is as long as the
            // jump, so the scene changes as the patient lands.
            setTouchEnabled(false);
            ZorTimer::ZorScheduleOnce(this, &SelectionView::phase_call, 0.5f);
        }
    }

    logTouchPoint(touch_point);
}

void SelectionView::xtTouchesMoved(const tw::TouchSet& touches, tw::TouchEvent*) {
    if (touches.size() == 0) return;
    touch_point = (*touches.begin())->location();
    logTouchPoint(touch_point);
}

void SelectionView::xtTouchesEnded(const tw::TouchSet& touches, tw::TouchEvent* event) {
    xtTouchesMoved(touches, event);
}

void SelectionView::xtDoubleTapGesture(tw::Point) {
    logTouchPoint(touch_point);
}

// The old patient holds still for a moment, then walks off to the left.
void SelectionView::character_in() {
    ZorImage* face = patient_faces[previous_index];
    ZorImage* body = patient_bodies[previous_index];
    // Scaling to the size it already has serves as the 0.3-second pause. The walk takes another
    // 0.7, so the patient is off stage one second after the touch. The body's sequence below uses
    // the same times, or the face would drift away from it.
    face->applyAction(ZorSequence::applySequence(ZorScaleTo::applyScale(0.3f, page::scaleX(), page::scaleY()),
                                                 ZorMoveTo::applyMove(0.7f, page::x(kOffStageX), page::y(kFaceY)),
                                                 ZorScaleTo::applyScale(0.01f, page::scaleX(), page::scaleY())));
    body->applyAction(ZorSequence::applySequence(ZorScaleTo::applyScale(0.3f, page::scaleX(), page::scaleY()),
                                                 ZorMoveTo::applyMove(0.7f, page::x(kOffStageX), body->fetchPositionY()),
                                                 ZorScaleTo::applyScale(0.01f, page::scaleX(), page::scaleY())));
    // The old patient has been walking for 0.2 seconds by then, so the two pass each other on the
    // stage.
    ZorTimer::ZorScheduleOnce(this, &SelectionView::character_out, 0.5f);
}

// The new patient springs in from the left, in front of the one leaving.
void SelectionView::character_out(float) {
    // As long as the entry move below, so the lock opens when the new patient has arrived, 1.5
    // seconds after the touch.
    ZorTimer::ZorScheduleOnce(this, &SelectionView::set_touch, 1.0f);
    ZorImage* face = patient_faces[current_index];
    ZorImage* body = patient_bodies[current_index];
    // Body first, then face: both go to the same depth, and the one placed later lies on top.
    reorderChild(body, 1);
    reorderChild(face, 1);
    face->applyAction(
        ZorEaseElasticOut::applyEaseElasticOut(ZorMoveTo::applyMove(1.0f, page::x(kStageX), page::y(kFaceY)), kElasticPeriod));
    body->applyAction(ZorEaseElasticOut::applyEaseElasticOut(
        ZorMoveTo::applyMove(1.0f, page::x(kStageX), body->fetchPositionY()), kElasticPeriod));
}

// Lifts the swap lock and nothing else; touches themselves stay enabled all through a swap.
void SelectionView::set_touch(float) { swap_busy = 0; }

// The touched portrait nods left and back.
void SelectionView::rigth_move() {
    ZorImage* button = character_buttons[current_index];
    // Both jumps aim at fixed points worked out from the stored home, so repeated swaps cannot add
    // up to a shift. Portrait 2 goes from 600 to 580 and back to 600 in layout units, one second
    // each way.
    const tw::Point home{page::x(button_homes[current_index].x), page::y(button_homes[current_index].y)};
    button->applyPosition(home.x, home.y);
    button->applyAction(ZorSequence::applySequence(
        ZorEaseBackInOut::applyAction(ZorJumpTo::applyJump(1.0f, home.x - page::x(20), home.y, page::y(15), 1)),
        ZorEaseBackInOut::applyAction(ZorJumpTo::applyJump(1.0f, home.x, home.y, page::y(15), 1))));
}

void SelectionView::golden_particle() {
    ZorSound::playEffect("Goggles Change.m4a");
    // Each swap makes a new burst, and star_particle points to the latest one. Depth 10 puts it in
    // front of the portraits.
    star_particle = tw::ParticleSystem::create("Glodstar.plist");
    star_particle->setScaleX(page::scaleX());
    star_particle->setScaleY(page::scaleY());
    addChild(star_particle, 10);
}

void SelectionView::phase_call(float) {
    ZorNavigation::presentView(Phase_Select::scene(), TileWaveToBottomLeft, 0.5f);
}

// Character selection goes back to the title at once.
void SelectionView::keyBackClicked() {
    ZorNavigation::presentView(HelloWorld::scene());
    tw::logInfo("Tested OK");
}

void SelectionView::ScaleMyView_Init() { screenFitInit(this); }
void SelectionView::ScaleMyView(float) { screenFitUpdate(this); }

void SelectionView::ChangeLabelSelector(tw::Node*, void*) {}
