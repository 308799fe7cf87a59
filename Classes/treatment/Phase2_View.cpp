/*
 * Runs a zoom-in treatment in two stages: the player drags a machine to its docking spot and
 * presses a joystick, then works on a close-up of the skin through a movable glass. Four tools
 * clear dust, cuts, sore spots and germs there. tool_state steers it all: a press sets it, moves
 * and releases are dispatched by it, and timers carry it from docking to the tool panel. Each tool
 * moves the hidden tip_bubble, whose place decides what gets treated. Spot counters go from 0 to
 * 2; when a task's counters are all 2, its button_enable2 entry becomes 2 and button_completion
 * runs.
 */
#include "treatment/Phase2_View.h"

#include <algorithm>
#include <initializer_list>

#include "kit/ZorArray.h"
#include "kit/ZorImage.h"
#include "kit/ZorLayer.h"
#include "kit/ZorSound.h"
#include "kit/ZorString.h"
#include "kit/ZorTimer.h"
#include "kit/actions/ZorDelayTime.h"
#include "kit/actions/ZorEaseBounceInOut.h"
#include "kit/actions/ZorEaseElasticOut.h"
#include "kit/actions/ZorEaseOut.h"
#include "kit/actions/ZorFadeOut.h"
#include "kit/actions/ZorFrameAnimation.h"
#include "kit/actions/ZorJumpBy.h"
#include "kit/actions/ZorMoveBy.h"
#include "kit/actions/ZorMoveTo.h"
#include "kit/actions/ZorRepeatForever.h"
#include "kit/actions/ZorRotateBy.h"
#include "kit/actions/ZorScaleTo.h"
#include "kit/actions/ZorSequence.h"
#include "shell/DesignSpace.h"
#include "shell/GameGlobals.h"
#include "engine/base/StateRegistry.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/RenderTexture.h"

namespace {

// Handed to the base by the constructor. flags is the same button_enable2 array that the use_
// methods set to 2, and tool_count must match the number of entries in kTools, since tool_exit
// checks panel_index against it.
const TreatmentView::Traits kTraits{
    .class_name = "Phase2_View",
    .screen_name = "Phase2View",
    .flags = button_enable2,
    .tool_count = 4,
    .blink_seconds = 5.0f,
    .blink_waits_for_idle = false,
    .face_reactions = false,
    .dimmed_arrow_opacity = 100,
    .return_state = 25,
    .start_sound = "other button.mp3",
    .completion_stops_loop = true,
    .top_bar_sound = "setting button.mp3",
    .done_voices = {"Goggles Change.m4a", "thank you doctor.mp3"},
    .golden_done_state = -1,
    .done_state = 100,
    .goggles_before_done = false,
    .pad_in_delay = 1.0f,
    .pad_stay = 2.0f,
    .set_move_delay = 3.0f,
};

// tool_state values of this scene besides 0 (idle) and 1..4 (a tool in the hand).
constexpr int kGlassDrag = 10;
// A machine drag ends in one of two ways. Let go early, it goes 20, 21 and back to 0 after a
// second; brought to the dock, it goes 20, 500, then 501 on the joystick press and 0 when the zoom
// view opens. New drags start only from 0, so the other values also lock out touches during the
// animations.
constexpr int kMachineDrag = 20;
constexpr int kMachineReturning = 21;
constexpr int kDocked = 500;
constexpr int kZoomStarting = 501;

// The five hints of build_hints take 0 to 4, so the one that add_hint appends has index 5. Adding
// a hint to that list means changing this number too.
constexpr int kZoomHint = 5;

// The machine: where it waits, how far left it may be dragged, where it docks.
constexpr tw::Point kMachineStart{1084, 315};
constexpr tw::Point kMachineHome{684, 312};
// Limits the machine, not the finger: a finger at x 430 leaves the machine at 500 and its tip at
// 370, still close to the dock's 384.
constexpr float kMachineMinX = 500;
constexpr tw::Point kMachineDocked{523, 356};
// The machine's tip, from its position (x) and the finger (y).
constexpr tw::Point kMachineTip{-130, 130};
constexpr tw::Point kDockAt{384, 470};
constexpr tw::Point kStarterBaseDocked{130, 880};
constexpr tw::Point kJoystickDocked{50, 880};

// The glass: the mask's centre sits 120 above the frame's point; the frame's height is
// held between these two.
constexpr tw::Point kGlassOpen{384, 312};
// Right of the 768-wide page. xtTouchesBegan tests the mask whenever tool_state is 0, even before
// the zoom view opens, so until then the mask must wait where no finger reaches it.
constexpr tw::Point kGlassParked{1384, 312};
// With the frame's point at its open height of 312, the mask's centre is at 432. Both must always
// be moved together with this offset, or the cut-out leaves the frame.
constexpr float kMaskAboveGlass = 120;
constexpr float kGlassLowest = 200;
constexpr float kGlassHighest = 900;

constexpr tw::Point kPanelHome{384, 120};
constexpr float kArrowSlide = 220;

// The skin under the glass.
constexpr const char* kDustFiles[3] = {"phase2_Dust-Remover-Injury.png", "phase2_Dust-Remover-Injury-2.png",
                                       "phase2_Dust-Remover-Injury-3.png"};
constexpr tw::Point kDustAt[3] = {{238, 466}, {658, 479}, {569, 740}};
constexpr const char* kCutFiles[3] = {"phase2_Zoom-View-Injury-2.png", "phase2_Zoom-View-Injury.png",
                                      "phase2_Zoom-View-Injury.png"};
constexpr tw::Point kCutAt[3] = {{137, 829}, {442, 429}, {675, 632}};
constexpr const char* kWoundFiles[3] = {"phase2_Tube-Injury.png", "phase2_Tube-Injury-2.png", "phase2_Tube-Injury-3.png"};
// Used twice: for the sore spots and for the cream laid over them, so the two always coincide.
constexpr tw::Point kWoundAt[3] = {{107, 475}, {382, 607}, {561, 614}};
constexpr tw::Point kGermAt[4] = {{354, 778}, {225, 636}, {238, 344}, {571, 352}};

// Where the dust goes when it is sucked away, and how long it takes.
constexpr float kDustGoneY = -200;
constexpr float kDustSeconds = 2.0f;
// A cut shrinks this much per move under the laser and closes below this share of the
// design scale.
constexpr float kCutShrink = 0.03f;
constexpr float kCutSmallest = 0.2f;

struct Tool {
    const char* panel;
    const char* hand;
    float anchor_x, anchor_y;
    tw::Point tip;       // the working tip, from the finger
    const char* voice;   // said when the tool is taken while its task is open
};
// Entry k - 1 belongs to tool_state k, and the same index picks the flag in button_enable2, the
// panel button and the picture in tools_in_hand. The order is also fixed by the switches in
// use_tool and release_tool, so entries cannot be swapped here alone.
constexpr Tool kTools[4] = {
    {"phase2_Dust-remover-Penal.png", "phase2_Dust-remover-Use.png", 0.95f, 0.9f, {60, 140},
     "i can't bare the pain any more.mp3"},
    {"phase2_Injury-Remover-Penal.png", "phase2_Injury-Remover.png", 0.5f, 0.9f, {5, 180}, "its hurting.mp3"},
    {"phase2_Tube-Penal.png", "phase2_Tube-Use.png", 0.9f, 0.5f, {-130, -15}, "ouch.mp3"},
    {"phase2_Guams-Remover-Penal.png", "phase2_Guams-Remover-Use.png", 0.2f, 0.9f, {160, 195}, "oh.mp3"},
};
// What each tool shows while in use, from the finger.
constexpr tw::Point kSuctionAt{40, 140};
constexpr tw::Point kSuctionParked{-1000, 100};
constexpr tw::Point kLaserPointerAt{5, 150};
constexpr tw::Point kLaserBeamAt{130, 185};

constexpr tw::Point kBurstAt{380, 158};

tw::Point pagePoint(tw::Point p) { return page::point(p.x, p.y); }

// Every entry of a task's counters is 2.
template <size_t N>
bool all_treated(const int (&counters)[N]) {
    // Counters jump straight from 0 to 2 in this scene, so any other value means that a spot is
    // still open.
    return std::all_of(counters, counters + N, [](int c) { return c == 2; });
}

// Takes design coordinates and converts them itself; a point already passed through page::x or
// page::y would be scaled twice.
tw::ActionInterval* elasticMoveTo(float seconds, tw::Point pageAt) {
    return ZorEaseElasticOut::applyEaseElasticOut(ZorMoveTo::applyMove(seconds, page::x(pageAt.x), page::y(pageAt.y)),
                                                  1.0f);
}

}  // namespace

Phase2_View::Phase2_View() : TreatmentView(kTraits) {}

bool Phase2_View::init() {
    // Nothing has been built at this point, so a failure leaves no pictures behind to undo.
    if (!begin_treatment()) return false;
    load_patient_frames({"blk", "lka"});

    // The ordinary scene lies above the dark texture (z 2) and hides the skin (z 1)
    // until the zoom view opens.
    build_road();
    reorderChild(road_a, 3);
    reorderChild(road_b, 3);
    build_background();
    reorderChild(background, 3);
    bad_picture = page::picture(this, "general_bad.png", 384, 475, 3);
    patient_layer = ZorLayer::layerAdd(this);
    reorderChild(patient_layer, 3);
    build_patient(patient_layer);

    // The cut-out and the skin share z 1 and are drawn in the order they are added, so
    // build_cutout has to stay ahead of build_skin.
    build_cutout();
    build_skin();
    build_tool_effects();

    build_hints({"phase2_hint_1.png", "phase2_hint_2.png", "phase2_hint_3.png", "phase2_hint_4.png", "phase2_hint_5.png"});
    add_hint("phase2_Zoom-View-Hint_main.png", 670, 920);
    build_look_regions();
    build_pad("phase2_pad.png", {{225, 720}, {441, 720}, {225, 550}, {225, 370}});

    build_starter("phase2_Zoom-In-And-Zoom-Out-Machin.png", kMachineStart.x, kMachineStart.y);
    // kMachineTip and the docked position are measured from this anchor; moving it shifts the
    // picture against the point that docks.
    machine->applyAnchorPoint(0.2f, 0.5f);
    build_tray();
    build_panel({kTools[0].panel, kTools[1].panel, kTools[2].panel, kTools[3].panel});
    build_panel_arrows();
    // The panel opens on its first tool, so the back arrow starts dimmed, at the same 100 as
    // dimmed_arrow_opacity.
    panel_prev->applyAlpha(100);
    build_tools_in_hand({{kTools[0].hand, kTools[0].anchor_x, kTools[0].anchor_y},
                         {kTools[1].hand, kTools[1].anchor_x, kTools[1].anchor_y},
                         {kTools[2].hand, kTools[2].anchor_x, kTools[2].anchor_y},
                         {kTools[3].hand, kTools[3].anchor_x, kTools[3].anchor_y}});

    starer_entry();
    schedule_blinking();
    // Has to follow build_skin, which creates the pictures it hides.
    hide_rewarded_tasks();

    build_top_bar();
    hide_top_bar();
    register_bridge();
    apply_screen_fit();
    register_state();
    return true;
}

// The mask comes first among the z-1 nodes: drawn in the scene, it clears its disc
// before the skin is drawn over it.
void Phase2_View::build_cutout() {
    add_mask("general_Magnify-Glass-Mask.png", 384, 512);
    magnifier_glass = page::picture(this, "general_Magnify-Glass.png", 384, 512, 3);
    magnifier_glass->applyScale(page::meanScale());
    // The anchor is the middle of the frame's lower edge, so the height limits in drag_glass apply
    // to the foot of the glass rather than to its centre.
    magnifier_glass->applyAnchorPoint(0.5f, 0);
    // Nothing is copied into the texture: it is only cleared to black, so all but the
    // glass is dark.
    build_view_texture();
    magnifier_mask->applyPosition(page::x(kGlassParked.x), page::y(kGlassParked.y + kMaskAboveGlass));
    magnifier_glass->applyPosition(page::x(kGlassParked.x), page::y(kGlassParked.y));
    magnifier_mask->applyHidden(true);
    magnifier_glass->applyHidden(true);
}

void Phase2_View::build_skin() {
    zoom_background = page::picture(this, "phase2_Zoom-View-Backgrounds-I-Pad-Size.png", 384, 512, 1);
    zoom_background->setExtendsToMargins(true);
    for (int i = 0; i < 3; ++i) dust_spots[i] = page::picture(this, kDustFiles[i], kDustAt[i].x, kDustAt[i].y, 1);
    for (int i = 0; i < 3; ++i) cuts[i] = page::picture(this, kCutFiles[i], kCutAt[i].x, kCutAt[i].y, 1);
    for (int i = 0; i < 3; ++i) tube_wounds[i] = page::picture(this, kWoundFiles[i], kWoundAt[i].x, kWoundAt[i].y, 1);
    for (int i = 0; i < 3; ++i) {
        cream_spots[i] = page::picture(this, "phase2_Tube-Use.Cream.png", kWoundAt[i].x, kWoundAt[i].y, 1);
        // Scaled to nothing rather than hidden: use_tube makes the cream appear by scaling it up.
        cream_spots[i]->applyScale(0);
    }
    for (int i = 0; i < 4; ++i) {
        germs[i] = page::picture(this, ZorString::stringWithFormat("phase2_Guams-%d.png", i + 1)->str(), kGermAt[i].x,
                                 kGermAt[i].y, 1);
        // The hop has no sideways or upward travel, only a height of 10, so each round ends where
        // it began and the endless repeat does not let a germ drift from its place in kGermAt.
        germs[i]->applyAction(ZorRepeatForever::applyRepeatForever(
            ZorEaseBounceInOut::applyEaseBounceInOut(ZorJumpBy::applyJump(1.0f, 0, 0, page::y(10), 1))));
    }
}

void Phase2_View::build_tool_effects() {
    // Made once and kept for the whole scene. Between uses it waits off the page with life -1;
    // use_tool gives it life 1 and brings it to the finger.
    suction_particle = tw::ParticleSystem::create("Ice_particle1.plist");
    suction_particle->setPosition(page::point(-1384, 512));
    suction_particle->setScale(1);
    suction_particle->setLife(-1);
    addChild(suction_particle, 4);

    laser_pointer = page::picture(this, "zoom_Lazer-Use.png", 384, -500, 4);
    laser_pointer->applyRotation(35);

    laser_beam = page::picture(this, "laserlight1.png", 384, -500, 4);
    laser_beam->applyFlipX(true);
    laser_beam->applyAction(ZorRepeatForever::applyRepeatForever(ZorFrameAnimation::applyFrame(
        0.3f, ZorArray::setObjects({ZorString::stringWithFormat("laserlight1.png"),
                                    ZorString::stringWithFormat("laserlight2.png")}))));

    // Only the bounding box of this picture matters: drag_machine docks when the tip falls inside
    // it. Another image would change how exactly the player has to aim.
    dock_point = page::picture(this, "phase2_Guams-1.png", kDockAt.x, kDockAt.y);
    dock_point->applyHidden(true);

    // Never shown. Its position is the working point of the machine and of all four tools, and its
    // box is the reach of the suction, laser and tube, so the size of this image sets how near a
    // spot they must come.
    tip_bubble = page::picture(this, "bg_small-bubble.png", -384, 875, 4);
    tip_bubble->applyHidden(true);
}

// A task rewarded on an earlier visit shows nothing left to treat. A task left at 2
// keeps its pictures: it is done, but its reward waits for the tool's next return.
void Phase2_View::hide_rewarded_tasks() {
    if (button_enable2[0] == 5)
        for (ZorImage* s : dust_spots) s->applyHidden(true);
    if (button_enable2[1] == 5)
        for (ZorImage* c : cuts) c->applyHidden(true);
    if (button_enable2[2] == 5)
        for (ZorImage* w : tube_wounds) w->applyHidden(true);
    if (button_enable2[3] == 5)
        for (ZorImage* g : germs) g->applyHidden(true);
}

// Passes the addresses of the members, not the nodes, so tube_particle and germ_particle can be
// listed although they get their nodes only at the first burst. The lengths must match the arrays:
// three each, but four germs.
void Phase2_View::register_phase_state() {
    auto& r = tw::StateRegistry::instance();
    r.watchNode(this, "patient_layer", &patient_layer);
    r.watchNode(this, "zoom_background", &zoom_background);
    r.watchNodeArray(this, "dust_spots", dust_spots, 3);
    r.watchNodeArray(this, "cuts", cuts, 3);
    r.watchNodeArray(this, "tube_wounds", tube_wounds, 3);
    r.watchNodeArray(this, "cream_spots", cream_spots, 3);
    r.watchNodeArray(this, "germs", germs, 4);
    r.watchNode(this, "magnifier_glass", &magnifier_glass);
    r.watchIntArray(this, "dust_cleaned", dust_cleaned, 3);
    r.watchIntArray(this, "cuts_removed", cuts_removed, 3);
    r.watchIntArray(this, "cream_done", cream_done, 3);
    r.watchIntArray(this, "germs_killed", germs_killed, 4);
    r.watchNode(this, "suction_particle", &suction_particle);
    r.watchNode(this, "laser_pointer", &laser_pointer);
    r.watchNode(this, "laser_beam", &laser_beam);
    r.watchNode(this, "dock_point", &dock_point);
    r.watchNode(this, "tube_particle", &tube_particle);
    r.watchNode(this, "germ_particle", &germ_particle);
}

// ---------------------------------------------------------------------------------------
// Opening machine and the zoom view

void Phase2_View::starer_entry() {
    machine->applyAction(ZorEaseElasticOut::applyEaseElasticOut(
        ZorMoveTo::applyMove(3.0f, page::x(kMachineHome.x), page::y(kMachineHome.y)), 3.0f));
}

// The qualified call reaches the base version and so bypasses the override below. The machine's
// own hints, 0 and kZoomHint, go through here.
void Phase2_View::show_hint_per_axis(int i) { TreatmentView::show_hint(i); }

// A tool's hint grows evenly, by the window's width.
void Phase2_View::show_hint(int i) {
    if (i < 0 || i >= hint_count) return;
    hints[i]->applyAction(ZorEaseOut::applyEaseOut(ZorScaleTo::applyScale(0.3f, 0.7f * page::scaleX()), 0.3f));
}

// Moves the machine and tests for docking on every move. A finger at (514, 340) puts the tip at
// (514 - 130, 340 + 130) = (384, 470), the centre of the dock.
void Phase2_View::drag_machine() {
    const float x = touch_point.x > page::x(kMachineMinX) ? touch_point.x : page::x(kMachineMinX);
    machine->applyPosition(x, touch_point.y);
    tip_bubble->applyPosition(machine->fetchPositionX() + page::x(kMachineTip.x), touch_point.y + page::y(kMachineTip.y));
    if (!dock_point->boundingBox().containsPoint(tip_bubble->fetchPosition())) return;

    stop_loop_sound();
    hide_hint(0);
    show_hint_per_axis(kZoomHint);
    // Docking happens while the finger is still down. Leaving kMachineDrag here stops further
    // moves from dragging the machine, and makes the coming release skip release_machine, which
    // would send it home again.
    tool_state = kDocked;
    machine->applyPosition(page::x(kMachineDocked.x), page::y(kMachineDocked.y));
    starter_base->applyAction(elasticMoveTo(1.0f, kStarterBaseDocked));
    joystick->applyAction(elasticMoveTo(1.0f, kJoystickDocked));
}

void Phase2_View::release_machine() {
    // Not 0 yet: until set_move runs, as long after this as the slide home takes, a new touch
    // cannot take the machine in mid-slide.
    tool_state = kMachineReturning;
    machine->applyAction(elasticMoveTo(1.0f, kMachineHome));
    hide_hint(0);
    // set_move keeps the bar hidden: it still finds the machine returning.
    ZorTimer::ZorScheduleOnce(this, &TreatmentView::set_move, 1.0f);
    stop_loop_sound();
}

void Phase2_View::press_joystick() {
    // Set at once, because the joystick answers only in kDocked: a second tap during the two
    // seconds before start_zoom would otherwise slide it again and schedule another opening.
    tool_state = kZoomStarting;
    hide_hint(kZoomHint);
    joystick->applyAction(ZorMoveBy::applyMove(0.5f, page::x(80), 0));
    magnifier_mask->applyPosition(page::x(kGlassOpen.x), page::y(kGlassOpen.y + kMaskAboveGlass));
    magnifier_glass->applyPosition(page::x(kGlassOpen.x), page::y(kGlassOpen.y));
    ZorTimer::ZorScheduleOnce(this, &Phase2_View::start_zoom, 2.0f);
    ZorSound::playEffect("joystick press.mp3");
}

// Both ways of the switch go through here: start_zoom hides these nodes to uncover the skin below
// them, and phase_done_view brings them back.
void Phase2_View::show_plain_scene(bool shown) {
    for (tw::Node* n : std::initializer_list<tw::Node*>{road_a, road_b, background, bad_picture, patient_layer})
        n->setVisible(shown);
}

void Phase2_View::start_zoom(float) {
    if (top_bar_hidden == 1) show_top_bar();
    for (ZorImage* part : {joystick, starter_base, machine}) {
        part->applyHidden(true);
        part->applyScale(0);
    }
    // Once tool_state is 0 again, xtTouchesBegan tests the machine before the glass and the panel.
    // Parked far off the page it cannot take their touches.
    machine->applyPosition(page::x(2000), page::y(10));

    // With every task done on an earlier visit there is nothing to look at: the
    // ordinary scene stays.
    if (any_flag_open()) {
        show_plain_scene(false);
        magnifier_mask->applyPosition(page::x(kGlassOpen.x), page::y(kGlassOpen.y + kMaskAboveGlass));
        magnifier_glass->applyPosition(page::x(kGlassOpen.x), page::y(kGlassOpen.y));
        magnifier_mask->applyHidden(false);
        magnifier_glass->applyHidden(false);
        clear_texture();
        draw_taxture();
        ZorTimer::ZorSchedule(this, &TreatmentView::xray_view);
    }
    tool_state = 0;
    ZorTimer::ZorScheduleOnce(this, &Phase2_View::tool_start, 1.0f);
}

void Phase2_View::tool_start(float) {
    // The arrows move by a distance, not to a place, so this must run once per scene: a second run
    // would push each of them another 220 inwards.
    panel_next->applyAction(ZorEaseElasticOut::applyEaseElasticOut(ZorMoveBy::applyMove(1.0f, page::x(-kArrowSlide), 0), 1.0f));
    panel_prev->applyAction(ZorEaseElasticOut::applyEaseElasticOut(ZorMoveBy::applyMove(1.0f, page::x(kArrowSlide), 0), 1.0f));
    tool_tray->applyAction(elasticMoveTo(1.0f, kPanelHome));
    panel_buttons[0]->applyAction(elasticMoveTo(1.0f, kPanelHome));
    // A glass already being dragged keeps its drag (and its sound stops when it ends).
    if (tool_state != kGlassDrag) tool_state = 0;
}

// The first button may still be sliding in with the panel: its slide must not bring it
// back once it is parked.
void Phase2_View::tool_exit() {
    // The range check keeps the index inside the four buttons. The actions must stop before the
    // base parks the button, or the slide begun in tool_start would carry on.
    if (panel_index >= 0 && panel_index < traits().tool_count) panel_buttons[panel_index]->stopAllActions();
    TreatmentView::tool_exit();
}

// Undoes what start_zoom opened, including the schedule of xray_view, which would otherwise go on
// running after the glass has closed.
void Phase2_View::phase_done_view() {
    show_plain_scene(true);
    magnifier_mask->applyHidden(true);
    magnifier_glass->applyHidden(true);
    ZorTimer::ZorUnschedule(this, &TreatmentView::xray_view);
    clear_view_transparent();
}

void Phase2_View::set_move(float) {
    // The state must be tested before it is cleared on the next line; reversed, the bar would also
    // come back after a machine drag that fell short.
    if (tool_state != kMachineReturning && top_bar_hidden == 1) show_top_bar();
    tool_state = 0;
}

// ---------------------------------------------------------------------------------------
// The glass

void Phase2_View::drag_glass() {
    // Only the height is limited; sideways the glass follows the finger freely. A finger at y 950
    // gives a frame at 900 and a mask centre at 1020.
    const float y = std::clamp(touch_point.y, page::y(kGlassLowest), page::y(kGlassHighest));
    magnifier_mask->applyPosition(touch_point.x, y + page::y(kMaskAboveGlass));
    magnifier_glass->applyPosition(touch_point.x, y);
}

void Phase2_View::release_glass() {
    tool_state = 0;
    stop_loop_sound();
    if (top_bar_hidden == 1) show_top_bar();
}

// ---------------------------------------------------------------------------------------
// Tools

void Phase2_View::take_tool(int k) {
    tool_state = k;
    button_start();
    // A finished or rewarded tool can still be picked up, but silently.
    if (button_enable2[k - 1] != 0) return;
    if (k == 1) ZorSound::stopAllEffects();
    ZorSound::playEffect(kTools[k - 1].voice);
}

// Tests the mask's bounding box rather than its round outline. As drag_glass moves the mask, the
// working area moves with it.
bool Phase2_View::tip_in_glass() const { return magnifier_mask->boundingBox().containsPoint(tip_bubble->fetchPosition()); }

void Phase2_View::use_tool(int k) {
    const float x = touch_point.x, y = touch_point.y;
    tools_in_hand[k - 1]->applyPosition(x, y);
    // Has to come before tip_in_glass and the use_ methods, which all read this position. For the
    // suction tool, a finger at (178, 326) puts the tip at (238, 466), right on the first dust
    // spot.
    tip_bubble->applyPosition(x + page::x(kTools[k - 1].tip.x), y + page::y(kTools[k - 1].tip.y));

    switch (k) {
        case 1:
            start_loop_sound("sucksion tool.mp3");
            // Needed on every use: use_suction hides the system when the last spot is gone, and
            // nothing else shows it again.
            suction_particle->setVisible(true);
            suction_particle->setPosition(x + page::x(kSuctionAt.x), y + page::y(kSuctionAt.y));
            suction_particle->setLife(1);
            break;
        case 2:
            laser_pointer->applyHidden(false);
            laser_pointer->applyPosition(x + page::x(kLaserPointerAt.x), y + page::y(kLaserPointerAt.y));
            start_loop_sound("laser.mp3");
            break;
        case 4:
            laser_beam->applyHidden(false);
            laser_beam->applyPosition(x + page::x(kLaserBeamAt.x), y + page::y(kLaserBeamAt.y));
            start_loop_sound("germ killer.mp3");
            break;
        default: break;
    }

    // Sound and light work anywhere, but treatment needs the tip in the glass and an open task.
    // The flag test also keeps later moves from completing the same task again.
    if (!tip_in_glass() || button_enable2[k - 1] != 0) return;
    switch (k) {
        case 1: use_suction(); break;
        case 2: use_laser(); break;
        case 3: use_tube(); break;
        case 4: use_zapper(); break;
    }
}

void Phase2_View::use_suction() {
    const tw::Rect tip = tip_bubble->boundingBox();
    for (int i = 0; i < 3; ++i) {
        if (dust_cleaned[i] != 0 || !tip.containsPoint(dust_spots[i]->fetchPosition())) continue;
        // Counted when the suction catches it, not when it has left the screen, so further moves
        // do not restart the slide. The task can therefore complete while the last spot is still
        // flying.
        dust_cleaned[i] = 2;
        // Sucked away off the bottom of the screen, turning as it goes.
        dust_spots[i]->applyAction(ZorMoveTo::applyMove(kDustSeconds, dust_spots[i]->fetchPositionX(), page::y(kDustGoneY)));
        dust_spots[i]->applyAction(ZorRotateBy::applyRotate(kDustSeconds, -360));
    }
    if (!all_treated(dust_cleaned)) return;
    suction_particle->setLife(-1);
    suction_particle->setVisible(false);
    button_enable2[0] = 2;
    returning_tool = 0;
    button_completion();
}

void Phase2_View::use_laser() {
    const tw::Rect tip = tip_bubble->boundingBox();
    for (int i = 0; i < 3; ++i) {
        if (cuts_removed[i] != 0 || !tip.containsPoint(cuts[i]->fetchPosition())) continue;
        // With a design scale of 1, a cut starting at 1.0 falls by 0.03 per move: the 27th move
        // brings it to 0.19, and the 28th finds it under 0.2 and closes it. The hit test uses the
        // cut's position, not its box, so shrinking does not make it harder to hit.
        if (cuts[i]->fetchScaleX() > kCutSmallest * page::scaleX()) {
            cuts[i]->applyScale(cuts[i]->fetchScaleX() - kCutShrink);
        } else {
            cuts_removed[i] = 2;
            cuts[i]->applyHidden(true);
        }
    }
    if (!all_treated(cuts_removed)) return;
    laser_pointer->applyHidden(true);
    button_enable2[1] = 2;
    returning_tool = 1;
    button_completion();
}

void Phase2_View::use_tube() {
    const tw::Rect tip = tip_bubble->boundingBox();
    for (int i = 0; i < 3; ++i) {
        if (cream_done[i] != 0 || !tip.containsPoint(tube_wounds[i]->fetchPosition())) continue;
        ZorSound::playEffect("tube press.mp3");
        // The counter limits each sore spot to one dose; without it every move over the spot would
        // start the cream, the fades and a burst anew.
        cream_done[i] = 2;
        cream_spots[i]->applyAction(ZorScaleTo::applyScale(0.01f, page::scaleX(), page::scaleY()));
        // Cream and sore spot fade together: one second fully visible, then one second fading, so
        // both are gone two seconds after the press.
        for (ZorImage* fading : {cream_spots[i], tube_wounds[i]})
            fading->applyAction(ZorSequence::applySequence(ZorDelayTime::applyDelayTime(1.0f), ZorFadeOut::applyFadeOut(1.0f)));
        tube_part();
        // Must follow tube_part, which creates the burst and places it at kBurstAt first.
        tube_particle->setPosition(tube_wounds[i]->fetchPosition());
    }
    if (!all_treated(cream_done)) return;
    button_enable2[2] = 2;
    returning_tool = 2;
    button_completion();
}

void Phase2_View::use_zapper() {
    const tw::Point tip = tip_bubble->fetchPosition();
    for (int i = 0; i < 4; ++i) {
        // The reverse of the other three tools: here the tip's point must lie in the germ's box,
        // which moves with the hopping germ.
        if (germs_killed[i] != 0 || !germs[i]->boundingBox().containsPoint(tip)) continue;
        ZorSound::playEffect("germ scream.mp3");
        germs_killed[i] = 2;
        germs[i]->applyHidden(true);
        germ_blast();
        germ_particle->setPosition(germs[i]->fetchPosition());
    }
    if (!all_treated(germs_killed)) return;
    laser_beam->applyHidden(true);
    button_enable2[3] = 2;
    returning_tool = 3;
    button_completion();
}

void Phase2_View::release_tool(int k) {
    // The index counts from 0 while k counts from 1. It is set before button_completion here just
    // as in the use_ methods, so a tool let go with its task unfinished comes back the same way.
    returning_tool = k - 1;
    switch (k) {
        case 1:
            button_completion();
            stop_loop_sound();
            suction_particle->setLife(-1);
            suction_particle->setPosition(pagePoint(kSuctionParked));
            break;
        case 2:
            laser_pointer->applyHidden(true);
            button_completion();
            break;
        case 3: button_completion(); break;
        case 4:
            button_completion();
            laser_beam->applyHidden(true);
            break;
    }
}

// Each call makes a new system and points tube_particle at it. Earlier bursts stay children of the
// scene, but the member refers only to the latest one.
void Phase2_View::tube_part() {
    tube_particle = tw::ParticleSystem::create("tube_particle.plist");
    tube_particle->setPosition(pagePoint(kBurstAt));
    tube_particle->setScaleX(page::scaleX());
    tube_particle->setScaleY(page::scaleY());
    addChild(tube_particle, 10);
}

void Phase2_View::germ_blast() {
    germ_particle = tw::ParticleSystem::create("GermBlastPart.plist");
    germ_particle->setPosition(pagePoint(kBurstAt));
    germ_particle->setScaleX(page::scaleX());
    germ_particle->setScaleY(page::scaleY());
    addChild(germ_particle, 10);
}

// ---------------------------------------------------------------------------------------
// Touches

void Phase2_View::xtTouchesBegan(const tw::TouchSet& touches, tw::TouchEvent*) {
    if (!read_touch(touches)) return;
    touch_top_bar();
    // The order of the tests decides who gets the touch where things overlap: arrows, machine,
    // glass, then panel buttons. An arrow's branch is empty because touch_panel_arrows has already
    // dealt with it.
    if (tool_state == 0) {
        if (touch_panel_arrows()) {
        } else if (touched(machine)) {
            // The finger takes the machine, wherever its entry had got to.
            machine->stopAllActions();
            tool_state = kMachineDrag;
            show_hint_per_axis(0);
            start_loop_sound("zoomer machine movement.mp3");
        } else if (touched(magnifier_mask)) {
            tool_state = kGlassDrag;
            start_loop_sound("Zoom view Machine.mp3");
        } else if (const int k = touch_panel_button()) {
            take_tool(k);
        }
    }
    // tool_state cannot have become kDocked in the block above, so the joystick always needs a
    // touch of its own after the docking drag.
    if (tool_state == kDocked && touched(joystick)) press_joystick();
    hide_top_bar_for_tool();
    logTouchPoint(touch_point);
}

void Phase2_View::xtTouchesMoved(const tw::TouchSet& touches, tw::TouchEvent*) {
    if (!read_touch(touches)) return;
    look_at_finger();
    if (tool_state == kMachineDrag)
        drag_machine();
    else if (tool_state == kGlassDrag)
        drag_glass();
    else if (tool_state >= 1 && tool_state <= 4)
        use_tool(tool_state);
    logTouchPoint(touch_point);
}

void Phase2_View::xtTouchesEnded(const tw::TouchSet& touches, tw::TouchEvent*) {
    if (!read_touch(touches)) return;
    face_back_on_release();
    // Docked, returning and zoom-starting states match no branch: timers or the joystick move them
    // on, not a lifted finger.
    if (tool_state == kMachineDrag)
        release_machine();
    else if (tool_state == kGlassDrag)
        release_glass();
    else if (tool_state >= 1 && tool_state <= 4)
        release_tool(tool_state);
    logTouchPoint(touch_point);
}

// A finger taken away by the system lets go of what it held, as lifting it does.
bool Phase2_View::xtHoldsDrag() const {
    // These are the same states that xtTouchesEnded handles. A new kind of drag has to be added in
    // both places, or an interrupted touch would leave tool_state stuck in it.
    return tool_state == kMachineDrag || tool_state == kGlassDrag || (tool_state >= 1 && tool_state <= 4);
}
