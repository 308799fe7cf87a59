/*
 * Runs a treatment screen: the player drags a machine to its dock, pushes a joystick, then moves a
 * magnifying glass over the patient and heals five kinds of wound with five tools. The wounds hang
 * on a magnified copy of the patient whose layer slides against the finger. tool_state decides
 * what a touch does: a press picks the state, moves run its handler, and a release usually ends
 * it. A handler that completes a task sets its button_enable entry to 2 and hands the tool to the
 * base class to be put back.
 */
#include "treatment/Phase1_View.h"

#include <algorithm>
#include <cstdlib>

#include "kit/ZorImage.h"
#include "kit/ZorLayer.h"
#include "kit/ZorSound.h"
#include "kit/ZorTimer.h"
#include "kit/actions/ZorDelayTime.h"
#include "kit/actions/ZorEaseElasticIn.h"
#include "kit/actions/ZorEaseElasticOut.h"
#include "kit/actions/ZorFadeOut.h"
#include "kit/actions/ZorMoveBy.h"
#include "kit/actions/ZorMoveTo.h"
#include "kit/actions/ZorRepeatForever.h"
#include "kit/actions/ZorRotateBy.h"
#include "kit/actions/ZorScaleTo.h"
#include "kit/actions/ZorSequence.h"
#include "kit/effects/ZorActionEffects.h"
#include "shell/DesignSpace.h"
#include "shell/GameGlobals.h"
#include "engine/actions/Animate.h"
#include "engine/base/StateRegistry.h"
#include "engine/base/Log.h"
#include "engine/scene/RenderTexture.h"

namespace {

// The settings this phase gives the shared treatment code. flags points at the process-wide
// button_enable, so finished tasks outlive the scene. return_state and golden_done_state carry the
// same numbers as kToolReturning and kBusy below, so change them together.
const TreatmentView::Traits kTraits{
    .class_name = "Phase1_View",
    .screen_name = "Phase1View",
    .flags = button_enable,
    .tool_count = 5,
    .blink_seconds = 4.0f,
    .blink_waits_for_idle = true,
    .face_reactions = true,
    .dimmed_arrow_opacity = 150,
    .return_state = 10,
    .start_sound = nullptr,
    .completion_stops_loop = false,
    .top_bar_sound = "setting button.mp3",
    .done_voices = {"Goggles Change.m4a", "thank you doctor.mp3"},
    .golden_done_state = 500,
    .done_state = -1,
    .goggles_before_done = false,
    .pad_in_delay = 1.0f,
    .pad_stay = 2.0f,
    .set_move_delay = 3.0f,
};

// tool_state values of this phase.
enum : int {
    // The values 1 to 5 double as tool numbers: tool k sits at k - 1 in tools_in_hand, and
    // returning_tool is given as k - 1. They must stay consecutive, because xtHoldsDrag tests them
    // as a range.
    kIdle = 0,
    kPlucker = 1,
    kBandage = 2,
    kCotton = 3,
    kTube = 4,
    kIce = 5,
    kPluckerParked = 7,
    kToolReturning = 10,
    kJoystickPressed = 11,
    kGlassDrag = 12,
    kMachineDrag = 350,
    kMachineDocked = 351,
    kBusy = 500,
};

// Completion flag entries, one per tool.
enum : int { kThornTask = 0, kBandageTask = 1, kDirtTask = 2, kCreamTask = 3, kBumpTask = 4 };

// The magnified body and face of one patient. The faces share one x, so just the height on the
// page is kept here.
struct ZoomPatient {
    const char* body;
    const char* face;
    float faceY;
};
// Indexed by character - 1, so the order has to follow the patient numbers 1 to 4.
constexpr ZoomPatient kZoomPatients[4] = {
    {"char1_Body-Big-Size-Characters-1.png", "char1_big__1.png", 900},
    {"char2_Body-Big-Size-Characters--2.png", "char2_big_1.png", 870},
    {"char3_Body-Big-Size-Characters-3.png", "char3_big_1.png", 900},
    {"char4_Body-Big-Size-Characters-4.png", "char4_big_1.png", 870},
};
constexpr tw::Point kZoomBodyAt{389, 175};
constexpr float kZoomFaceX = 395;

// A wound picture and its page point inside zoom_layer. The point moves with that layer, so hit
// tests convert it with layer_position first.
struct Wound {
    const char* file;
    float x, y;
};
constexpr Wound kThorns[3] = {{"phase1_Pluckr-Injury-1.png", 405, 261},
                              {"phase1_Pluckr-Injury-2.png", 328, 30},
                              {"phase1_Pluckr-Injury-3.png", 233, 499}};
// The wiggle turns a thorn about this point: the middle of the right edge for the first, of the
// left edge for the other two. The positions in kThorns refer to the same points.
constexpr tw::Vec2 kThornAnchors[3] = {{1, 0.5f}, {0, 0.5f}, {0, 0.5f}};
constexpr Wound kCuts[2] = {{"phase1_Bandage-Injury-1.png", 199, 330}, {"phase1_Bandage-Injury-2.png", 553, 507}};
constexpr Wound kDirt{"phase1_Cotton-Injury-3.png", 309, 298};
constexpr Wound kSores[3] = {{"phase1_Tube-Injury-1.png", 308, 10},
                             {"phase1_Tube-Injury-2.png", 505, 304},
                             {"phase1_Tube-Injury-3.png", 208, 445}};
constexpr Wound kBump{"phase1_Ive-Injury.png", 238, 567};

// The machine and the glass.
constexpr tw::Point kMachineStart{1084, 515};
constexpr tw::Point kMachineRest{784, 512};
// The finger cannot pull the machine left of this x. The dock test needs the machine's box to
// cover x 370, so the box must reach at least 230 page units left of the machine's position, or it
// could never dock.
constexpr float kMachineMinX = 600;
constexpr tw::Point kDockPoint{370, 456};
constexpr tw::Point kMachineDockedAt{600, 505};
constexpr tw::Point kStarterOff{-384, 875};
constexpr tw::Point kStarterBaseOn{150, 880};
constexpr tw::Point kJoystickOn{50, 880};
constexpr tw::Point kJoystickPushed{120, 880};
constexpr tw::Point kStarterGone{-384, 880};
constexpr int kMachineHint = 0;
constexpr int kJoystickHint = 6;

// Mask and glass are placed separately but must stay 120 apart in height: 432 and 312 when parked,
// 472 and 352 when opened. That equals kMaskAboveGlass, so the first drag does not make one jump
// against the other.
constexpr tw::Point kMaskOff{1384, 432};
constexpr tw::Point kGlassOff{1384, 312};
constexpr tw::Point kMaskOpen{384, 472};
constexpr tw::Point kGlassOpen{384, 352};
// The mask's centre sits this far above the glass's point.
constexpr float kMaskAboveGlass = 120;
constexpr float kGlassLowest = 150;
constexpr float kGlassHighest = 950;
// The magnified layer moves against the finger from this point, 0.6 as far: the content
// under the glass travels 1.6 times as far as the glass.
constexpr tw::Point kZoomCentre{384, 562};
constexpr float kZoomFollow = -0.6f;
constexpr tw::Point kZoomStartFinger{389, 275};

// Tool tips, from the finger, in page units.
constexpr tw::Vec2 kPluckerTip{-100, 150};
constexpr tw::Vec2 kHeldThornAt{-95, 160};
constexpr tw::Vec2 kTubeTip{-130, 0};
constexpr tw::Point kPlateIn{184, 360};
constexpr tw::Point kPlateOut{-484, 360};

constexpr int kDirtStep = 2;
constexpr int kDirtDone = 70;
constexpr float kTissueEveryCotton = 0.2f;
constexpr float kTissueEveryIce = 0.1f;
constexpr float kBumpStep = 0.01f;
constexpr float kBumpDone = 0.2f;

}  // namespace

// kTraits has static storage, so it outlives the view.
Phase1_View::Phase1_View() : TreatmentView(kTraits) {}

// Builds the whole screen in drawing order, since pictures with the same z-order are drawn in the
// order they were added. False comes back only when the base setup fails, and SceneMaker then
// releases the layer.
bool Phase1_View::init() {
    if (!begin_treatment()) return false;
    // Progress within a task starts over with a new scene, because the wound pictures are built
    // afresh. Finished tasks are remembered in button_enable instead.
    for (int& f : thorn_plucked) f = 0;
    holding_thorn = 0;
    for (int& f : bandage_applied) f = 0;
    for (int& f : cream_applied) f = 0;

    // blink_extra plays the "zblk" set on the magnified face, so it has to be loaded before
    // blinking is scheduled.
    load_patient_frames({"blk", "hpy", "lka", "sad", "zblk"});

    build_road();
    build_background();
    // The magnified background, its backing picture and zoom_layer are created at the default
    // z-order here. build_cutout raises them to 1 once the mask has been added.
    background_zoom = page::picture(this, "general_background.png", 384, 512);
    background_zoom->setExtendsToMargins(true);
    zoom_bad_picture = page::picture(this, "general_Zoom-Bad.png", 384, 475);
    zoom_bad_picture->applyScaleX(0.8f * page::scaleX());
    zoom_bad_picture->applyScaleY(0.8f * page::scaleY());
    bad_picture = page::picture(this, "general_bad.png", 384, 475);

    // Creates zoom_layer, the parent of the wound pictures, so it must run before build_wounds.
    build_zoom_patient();
    build_patient(this);

    build_wounds();
    build_tips();
    dark_surround = page::picture(this, "general_Black-Part-1.png", 384, 512);
    dark_surround->setExtendsToMargins(true);
    dark_surround->applyHidden(true);

    build_hints({"phase1_hint_1.png", "phase1_hint_2.png", "phase1_hint_3.png", "phase1_hint_4.png", "phase1_hint_5.png",
                 "phase1_hint_6.png", "phase2_Zoom-View-Hint_main.png"});
    build_look_regions();
    build_pad("phase1_pad.png", {{225, 720}, {225, 547}, {225, 370}, {442, 720}, {442, 550}});
    build_starter("phase1_Zoom-In-And-Zoom-Out-Machin.png", kMachineStart.x, kMachineStart.y);
    build_tray();
    build_hand_plate();
    {
        // Both pictures are children of the plate and placed in its own coordinates, about 77%
        // across (1 / 1.3) and halfway up, so they ride along when the plate slides.
        const float w = hand_plate->fetchWidth() / 1.3f, h = hand_plate->fetchHeight() / 2;
        // Stays hidden, but its position still marks where use_plucker lets the thorn drop.
        plate_target = ZorImage::imageAdd(hand_plate, "bg_small-bubble.png", w, h);
        plate_target->applyHidden(true);
        plate_thorn = ZorImage::imageAdd(hand_plate, "phase1_Pluckr-Injury-up_1.png", w, h);
        plate_thorn->applyScale(1.5f);
        hand_plate->applyReorder(plate_thorn, 4);
        plate_thorn->applyHidden(true);
    }
    build_panel({"phase1_Pluckr-Penal.png", "phase1_Bandage-Penal.png", "phase1_Cotoon-Penal.png", "phase1_Tube-Penal.png",
                 "phase1_Ice-Button.png"});
    build_panel_arrows();
    // The order must match kPlucker to kIce, because the handlers find tool k at index k - 1.
    build_tools_in_hand({{"phase1_Pluckr-Use-1.png", 0.9f, 0},
                         {"phase1_Bandage-Use.png", 0.5f, 0.5f},
                         {"phase1_Cotton-Use.png", 0.5f, 0.9f},
                         {"phase1_Tube-Use.png", 1, 0.5f},
                         {"phase1_Ice-Use.png", 0.1f, 0.5f}});
    {
        // A copy of the dirt fixed to the middle of the cotton. It starts fully transparent and
        // gains the opacity that the wound loses while being rubbed.
        ZorImage* cotton = tools_in_hand[kCotton - 1];
        cotton_dirt = ZorImage::imageAdd(cotton, kDirt.file, cotton->fetchWidth() / 2, cotton->fetchHeight() / 2);
        cotton_dirt->applyAlpha(0);
    }

    // Has to follow the building of the pictures it reorders and lists.
    build_cutout();

    start_entry();
    // The layer still stands at its origin here. zoom_at measures from this point, so it must be
    // read before the layer is shifted further down.
    zoom_home = zoom_layer->fetchPosition();

    schedule_blinking();
    // Needs the wounds to exist already. It covers a return to this phase after tasks were
    // rewarded earlier.
    hide_rewarded_wounds();

    build_top_bar();
    // The bar stays away during the opening; starter_exit brings it in.
    hide_top_bar();

    ZorSound::playEffect("hey doctor i am feeling ill.mp3");
    // Starts the layer as if a finger were at page point (389, 275). Against the centre (384, 562)
    // that is 5 right and 287 down, and times -0.6 it puts the layer 3 page units left and about
    // 172 up from zoom_home.
    zoom_layer->applyPosition(zoom_at(page::point(kZoomStartFinger.x, kZoomStartFinger.y)).x,
                              zoom_at(page::point(kZoomStartFinger.x, kZoomStartFinger.y)).y);

    register_bridge();
    apply_screen_fit();
    register_state();
    return true;
}

// Builds the magnified patient in a layer of its own, so one move shifts body, face and wounds
// together. character must be 1 to 4, as it indexes the table without a check.
void Phase1_View::build_zoom_patient() {
    zoom_layer = ZorLayer::layerAdd(this);
    zoom_layer->applyPosition(0, 0);
    const ZoomPatient& z = kZoomPatients[character - 1];
    zoom_body = page::picture(zoom_layer, z.body, kZoomBodyAt.x, kZoomBodyAt.y);
    zoom_face = page::picture(zoom_layer, z.face, kZoomFaceX, z.faceY);
}

// Adds the wounds above the magnified body and face, along with the pictures that later show a
// treatment: bandages hidden and cream blobs at scale 0, each on the same point as its wound.
void Phase1_View::build_wounds() {
    for (int i = 0; i < 3; ++i) {
        ZorImage* thorn = page::picture(zoom_layer, kThorns[i].file, kThorns[i].x, kThorns[i].y);
        thorn->applyScaleX(1.5f * page::scaleX());
        thorn->applyScaleY(1.5f * page::scaleY());
        thorn->applyAnchorPoint(kThornAnchors[i].x, kThornAnchors[i].y);
        // Drawn once per thorn from the game's sequence: 2, 3 or 4 seconds between wiggles.
        thorn_delays[i] = 2 + static_cast<int>(lrand48() % 3);
        // The turns of -10 and +10 degrees cancel out, so a thorn ends each wiggle at the angle it
        // began with, however long it repeats.
        thorn->applyAction(ZorRepeatForever::applyRepeatForever(ZorSequence::applySequence(
            ZorDelayTime::applyDelayTime(static_cast<float>(thorn_delays[i])), ZorRotateBy::applyRotate(0.1f, -10),
            ZorRotateBy::applyRotate(0.1f, 10))));
        thorn_wounds[i] = thorn;
    }
    for (int i = 0; i < 2; ++i) {
        bandage_wounds[i] = page::picture(zoom_layer, kCuts[i].file, kCuts[i].x, kCuts[i].y);
        // Hidden until used, yet its position already serves use_bandage as the target.
        applied_bandages[i] = page::picture(zoom_layer, "phase1_Bandage-Use.png", kCuts[i].x, kCuts[i].y);
        applied_bandages[i]->applyHidden(true);
    }
    dirt_wound = page::picture(zoom_layer, kDirt.file, kDirt.x, kDirt.y);
    dirt_wound->applyAlpha(255);
    for (int i = 0; i < 3; ++i) {
        cream_wounds[i] = page::picture(zoom_layer, kSores[i].file, kSores[i].x, kSores[i].y);
        cream_blobs[i] = page::picture(zoom_layer, "phase1_Tube-Cream-Use.png", kSores[i].x, kSores[i].y);
        cream_blobs[i]->applyScale(0);
    }
    bump_wound = page::picture(zoom_layer, kBump.file, kBump.x, kBump.y);
}

// Makes two helpers that start hidden and follow the tool. tip_bubble marks the working point of
// the plucker, tube and ice for their hit tests; held_thorn is shown while the plucker carries a
// thorn.
void Phase1_View::build_tips() {
    tip_bubble = page::picture(this, "bg_small-bubble.png", kStarterOff.x, kStarterOff.y, 16);
    tip_bubble->applyScale(page::meanScale());
    tip_bubble->applyHidden(true);
    held_thorn = page::picture(this, "phase1_Pluckr-Injury-up_1.png", kStarterOff.x, kStarterOff.y, 16);
    held_thorn->applyScale(1.5f * page::meanScale());
    held_thorn->applyHidden(true);
}

// Sets up the view through the glass: mask first, then the magnified pictures above it in z-order,
// then the texture. One pass is drawn at once and xray_view is scheduled for the following ones.
void Phase1_View::build_cutout() {
    add_mask("general_Magnify-Glass-Mask.png", 384, 512);
    magnifier_glass = page::picture(this, "general_Magnify-Glass.png", 384, 512, 3);
    magnifier_glass->applyScale(page::meanScale());
    // The glass is placed by its bottom centre, so that point sits under the finger during a drag.
    magnifier_glass->applyAnchorPoint(0.5f, 0);
    // Under the texture, seen only through the hole; after the mask, which clears first.
    reorderChild(background_zoom, 1);
    reorderChild(zoom_bad_picture, 1);
    reorderChild(zoom_layer, 1);
    build_view_texture();
    // These are the pictures of the normal-size view and its dark cover. The magnified pieces are
    // left out, so a new picture has to be assigned to one side or the other.
    set_outside_list({road_a, road_b, background, bad_picture, patient_body, patient_face, dark_surround});
    magnifier_mask->applyPosition(page::x(kMaskOff.x), page::y(kMaskOff.y));
    magnifier_glass->applyPosition(page::x(kGlassOff.x), page::y(kGlassOff.y));
    clear_texture();
    draw_taxture();
    ZorTimer::ZorSchedule(this, &TreatmentView::xray_view);
    // Both stay hidden until starter_exit opens them. in_glass reads the mask's box without asking
    // whether it is hidden.
    magnifier_mask->applyHidden(true);
    magnifier_glass->applyHidden(true);
}

// Hides the wounds of tasks whose flag is 5, meaning complete and rewarded. A flag of 0 or 2
// leaves them in view.
void Phase1_View::hide_rewarded_wounds() {
    if (button_enable[kThornTask] == 5)
        for (ZorImage* w : thorn_wounds) w->applyHidden(true);
    if (button_enable[kBandageTask] == 5)
        for (ZorImage* w : bandage_wounds) w->applyHidden(true);
    if (button_enable[kDirtTask] == 5) dirt_wound->applyHidden(true);
    if (button_enable[kCreamTask] == 5)
        for (ZorImage* w : cream_wounds) w->applyHidden(true);
    if (button_enable[kBumpTask] == 5) bump_wound->applyHidden(true);
}

// Turns a finger position into a position for zoom_layer. A finger on kZoomCentre gives zoom_home;
// one 100 page units to its right gives a point 60 to the left of zoom_home. The result is worked
// out from the finger alone, so repeated moves add up no error.
tw::Point Phase1_View::zoom_at(tw::Point finger) const {
    const tw::Point centre = page::point(kZoomCentre.x, kZoomCentre.y);
    return {zoom_home.x + (finger.x - centre.x) * kZoomFollow, zoom_home.y + (finger.y - centre.y) * kZoomFollow};
}

// Hands the registry the addresses of the fields rather than their values, so it can follow later
// changes. The lengths given must agree with the arrays: three thorns and sores, two cuts.
void Phase1_View::register_phase_state() {
    auto& r = tw::StateRegistry::instance();
    r.watchNode(this, "zoom_layer", &zoom_layer);
    r.watchNode(this, "zoom_body", &zoom_body);
    r.watchNode(this, "zoom_face", &zoom_face);
    r.watchFloat(this, "zoom_home.x", &zoom_home.x);
    r.watchFloat(this, "zoom_home.y", &zoom_home.y);
    r.watchNode(this, "background_zoom", &background_zoom);
    r.watchNode(this, "zoom_bad_picture", &zoom_bad_picture);
    r.watchNode(this, "magnifier_glass", &magnifier_glass);
    r.watchNode(this, "dark_surround", &dark_surround);
    r.watchNodeArray(this, "thorn_wounds", thorn_wounds, 3);
    r.watchNodeArray(this, "bandage_wounds", bandage_wounds, 2);
    r.watchNodeArray(this, "applied_bandages", applied_bandages, 2);
    r.watchNode(this, "dirt_wound", &dirt_wound);
    r.watchNodeArray(this, "cream_wounds", cream_wounds, 3);
    r.watchNodeArray(this, "cream_blobs", cream_blobs, 3);
    r.watchNode(this, "bump_wound", &bump_wound);
    r.watchNode(this, "held_thorn", &held_thorn);
    r.watchNode(this, "plate_target", &plate_target);
    r.watchNode(this, "plate_thorn", &plate_thorn);
    r.watchNode(this, "cotton_dirt", &cotton_dirt);
    r.watchIntArray(this, "thorn_plucked", thorn_plucked, 3);
    r.watchInt(this, "holding_thorn", &holding_thorn);
    r.watchIntArray(this, "bandage_applied", bandage_applied, 2);
    r.watchIntArray(this, "cream_applied", cream_applied, 3);
    r.watchIntArray(this, "thorn_delays", thorn_delays, 3);
}

// ---------------------------------------------------------------------------------------
// Opening machine

void Phase1_View::start_entry() {
    // Slides the machine from page x 1084 to 784, just beyond the right edge at 768, so it waits
    // at the side for the finger.
    machine->applyAction(ZorEaseElasticOut::applyEaseElasticOut(
        ZorMoveTo::applyMove(3.0f, page::x(kMachineRest.x), page::y(kMachineRest.y)), 3.0f));
    show_hint(kMachineHint);
}

// Follows the finger until the machine's box covers the dock point, then snaps the machine into
// place and brings in the joystick. With the finger at page x 500, the machine is held at 600.
void Phase1_View::drag_machine() {
    machine->applyPosition(std::max(touch_point.x, page::x(kMachineMinX)), touch_point.y);
    if (!machine->boundingBox().containsPoint(page::point(kDockPoint.x, kDockPoint.y))) return;
    // Leaving kMachineDrag makes further moves of this finger do nothing here. The release then
    // skips its drag branch as well, so the loop sound has to be stopped right here.
    tool_state = kMachineDocked;
    stop_loop_sound();
    machine->stopAllActions();
    machine->applyPosition(page::x(kMachineDockedAt.x), page::y(kMachineDockedAt.y));
    starter_base->applyAction(ZorEaseElasticOut::applyEaseElasticOut(
        ZorMoveTo::applyMove(1.0f, page::x(kStarterBaseOn.x), page::y(kStarterBaseOn.y)), 1.0f));
    joystick->applyAction(ZorEaseElasticOut::applyEaseElasticOut(
        ZorMoveTo::applyMove(1.0f, page::x(kJoystickOn.x), page::y(kJoystickOn.y)), 1.0f));
    hide_hint(kMachineHint);
    show_hint(kJoystickHint);
}

// Runs 0.5 s after the joystick press, just as its push ends. It clears away the opening machine,
// opens the glass if there is work left, and slides in the tool panel.
void Phase1_View::starter_exit(float) {
    for (ZorImage* part : {starter_base, joystick}) {
        part->applyAction(ZorEaseElasticIn::applyEaseElasticIn(
            ZorMoveTo::applyMove(1.0f, page::x(kStarterGone.x), page::y(kStarterGone.y))));
        part->applyScale(0);
    }
    machine->applyHidden(true);
    // Scale 0 collapses the machine's box too, which matters because the idle state tests the
    // machine before anything else.
    machine->applyScale(0);
    // With no task open the glass stays hidden, but the panel still comes in below.
    if (any_flag_open()) {
        magnifier_mask->applyHidden(false);
        magnifier_glass->applyHidden(false);
        dark_surround->applyHidden(false);
        magnifier_mask->applyPosition(page::x(kMaskOpen.x), page::y(kMaskOpen.y));
        magnifier_glass->applyPosition(page::x(kGlassOpen.x), page::y(kGlassOpen.y));
    }
    tool_state = kIdle;
    // These two moves are relative, so a second run would carry the arrows another 220 page units
    // inward. The press leaves kMachineDocked at once, which keeps this to one run.
    panel_next->applyAction(ZorEaseElasticOut::applyEaseElasticOut(ZorMoveBy::applyMove(1.0f, page::x(-220), 0)));
    panel_prev->applyAction(ZorEaseElasticOut::applyEaseElasticOut(ZorMoveBy::applyMove(1.0f, page::x(220), 0)));
    tool_tray->applyAction(ZorEaseElasticOut::applyEaseElasticOut(ZorMoveTo::applyMove(1.0f, page::x(384), page::y(100))));
    panel_buttons[0]->applyAction(
        ZorEaseElasticOut::applyEaseElasticOut(ZorMoveTo::applyMove(1.0f, page::x(384), page::y(150))));
    panel_prev->applyAlpha(100);
    show_top_bar();
}

// ---------------------------------------------------------------------------------------
// Glass and face

bool Phase1_View::in_glass(tw::Point p) const { return magnifier_mask->boundingBox().containsPoint(p); }

// The normal face may turn to the finger only while its position lies outside the mask's box. The
// test uses the whole bounding rectangle, not the shape of the hole.
bool Phase1_View::face_may_follow() const { return !in_glass(patient_face->fetchPosition()); }

// Lets the magnified face play its own blink frames.
void Phase1_View::blink_extra() { zoom_face->applyAction(face_animation("zblk", 1, 4, 0.1f)); }

void Phase1_View::phase_done_view() {
    magnifier_mask->applyHidden(true);
    magnifier_glass->applyHidden(true);
    dark_surround->applyHidden(true);
}

// Moves mask and glass as a pair and shifts the magnified layer the other way. The height is kept
// within 150 to 950 on the page: a finger at 100 leaves the glass at 150 and the mask's centre at
// 270.
void Phase1_View::drag_glass() {
    const float x = touch_point.x;
    const float y = std::clamp(touch_point.y, page::y(kGlassLowest), page::y(kGlassHighest));
    magnifier_mask->applyPosition(x, y + page::y(kMaskAboveGlass));
    magnifier_glass->applyPosition(x, y);
    const tw::Point z = zoom_at(touch_point);
    zoom_layer->applyPosition(z.x, z.y);
}

// Brings the plate in for a freshly pulled thorn. The thorn from the last delivery is hidden
// first, and a slide still running is stopped so that it cannot pull against the new one.
void Phase1_View::dish_in() {
    plate_thorn->applyHidden(true);
    hand_plate->stopAllActions();
    hand_plate->applyAction(
        ZorEaseElasticOut::applyEaseElasticOut(ZorMoveTo::applyMove(1.0f, page::x(kPlateIn.x), page::y(kPlateIn.y)), 1.0f));
}

void Phase1_View::dish_out() {
    hand_plate->applyAction(
        ZorEaseElasticIn::applyEaseElasticIn(ZorMoveTo::applyMove(1.0f, page::x(kPlateOut.x), page::y(kPlateOut.y)), 1.0f));
}

// ---------------------------------------------------------------------------------------
// Tools

void Phase1_View::take_tool(int k) {
    // A tool can still be picked up once its task is done, but its spoken line plays only while
    // the flag is 0. An unknown number returns before the state changes.
    switch (k) {
        case kPlucker:
            ZorSound::stopAllEffects();
            ZorSound::playEffect("other button.mp3");
            if (button_enable[kThornTask] == 0) ZorSound::playEffect("there is a thorns.mp3");
            break;
        case kBandage:
            ZorSound::playEffect("other button.mp3");
            break;
        case kCotton:
            ZorSound::playEffect("other button.mp3");
            if (button_enable[kDirtTask] == 0) ZorSound::playEffect("be gentle.mp3");
            break;
        case kTube:
            ZorSound::stopAllEffects();
            ZorSound::playEffect("other button.mp3");
            if (button_enable[kCreamTask] == 0) ZorSound::playEffect("the oinment will help me.mp3");
            break;
        case kIce:
            ZorSound::stopAllEffects();
            ZorSound::playEffect("other button.mp3");
            if (button_enable[kBumpTask] == 0) ZorSound::playEffect("aa ice.mp3");
            break;
        default:
            return;
    }
    tool_state = k;
    button_start();
}

// Pulls one thorn at a time and carries it to the plate. The finger holds the handle, so pulling
// is judged at the tip, 100 page units left of and 150 above the finger.
void Phase1_View::use_plucker() {
    const float x = touch_point.x, y = touch_point.y;
    ZorImage* plucker = tools_in_hand[kPlucker - 1];
    plucker->applyPosition(x, y);
    tip_bubble->applyPosition(x + page::x(kPluckerTip.x), y + page::y(kPluckerTip.y));
    held_thorn->applyPosition(x + page::x(kHeldThornAt.x), y + page::y(kHeldThornAt.y));

    if (in_glass(tip_bubble->fetchPosition()) && button_enable[kThornTask] == 0) {
        for (int i = 0; i < 3; ++i) {
            // A thorn comes out when the tip's box covers its converted position, it is still in
            // place and the plucker is empty. If the box covers two thorns, the first sets
            // holding_thorn and the second is passed over.
            if (!tip_bubble->boundingBox().containsPoint(layer_position(thorn_wounds[i])) || thorn_plucked[i] != 0 ||
                holding_thorn != 0)
                continue;
            ZorSound::playEffect("remove thorns.mp3");
            ZorSound::playEffect("ouch.mp3");
            dish_in();
            holding_thorn = 1;
            thorn_plucked[i] = 1;
            thorn_wounds[i]->applyHidden(true);
            held_thorn->applyHidden(false);
            plucker->imageChange("phase1_Pluckr-Use-2.png");
            sad();
        }
    }

    // The drop needs neither the glass nor an open task, because the plate lies outside the
    // magnified layer.
    if (holding_thorn == 1 && tip_bubble->boundingBox().containsPoint(layer_position(plate_target))) {
        holding_thorn = 0;
        held_thorn->applyHidden(true);
        plate_thorn->applyHidden(false);
        plucker->imageChange("phase1_Pluckr-Use-1.png");
        ZorSound::playEffect("putting thorn in plates.mp3");
        dish_out();
        // The plucker goes back after each drop, so three thorns take three trips. Only the third
        // finds all entries at 1 and finishes the task.
        if (thorn_plucked[0] == 1 && thorn_plucked[1] == 1 && thorn_plucked[2] == 1) button_enable[kThornTask] = 2;
        // Tells the base which tool goes back, so it has to be set before button_completion runs.
        returning_tool = kPlucker - 1;
        button_completion();
    }
}

// Sticks a bandage on a cut and sends the tool back, hiding the one in the hand because it now
// appears on the skin. The task is finished once both entries are 2.
void Phase1_View::use_bandage() {
    ZorImage* bandage = tools_in_hand[kBandage - 1];
    bandage->applyPosition(touch_point.x, touch_point.y);
    if (!in_glass(touch_point) || button_enable[kBandageTask] != 0) return;
    for (int i = 0; i < 2; ++i) {
        if (!bandage->boundingBox().containsPoint(layer_position(applied_bandages[i])) || bandage_applied[i] != 0) continue;
        bandage_applied[i] = 2;
        ZorSound::playEffect("band aid.mp3");
        ZorSound::playEffect("feeling bit better.mp3");
        applied_bandages[i]->applyHidden(false);
        bandage->applyHidden(true);
        ZorActionEffects::ZorEntryAction(applied_bandages[i], 0.1f, 0.1f, ActionEffectPulse);
        ZorActionEffects::ZorEntryAction(applied_bandages[i], 0.1f, 0.1f, ActionEffectSquash);
        if (bandage_applied[0] == 2 && bandage_applied[1] == 2) button_enable[kBandageTask] = 2;
        returning_tool = kBandage - 1;
        button_completion();
    }
}

// Rubs the dirt off the skin and onto the cotton, one step per touch move. The opacity falls from
// 255 by 2 a move; after 93 moves it is 69, no longer above 70, so the next move finishes the
// task.
void Phase1_View::use_cotton() {
    ZorImage* cotton = tools_in_hand[kCotton - 1];
    cotton->applyPosition(touch_point.x, touch_point.y);
    if (!in_glass(touch_point) || button_enable[kDirtTask] != 0 ||
        !cotton->boundingBox().containsPoint(layer_position(dirt_wound)))
        return;
    if (dirt_wound->fetchAlpha() > kDirtDone) {
        // Moves arrive far faster than the sound lasts, so the flag lets one through and sound_set
        // is scheduled 0.2 s later.
        if (loop_sound_on == 0) {
            loop_sound_on = 1;
            loop_sound_id = static_cast<int>(ZorSound::playEffect("Tissue.mp3"));
            ZorTimer::ZorScheduleOnce(this, &TreatmentView::sound_set, kTissueEveryCotton);
        }
        dirt_wound->applyAlpha(dirt_wound->fetchAlpha() - kDirtStep);
        cotton_dirt->applyAlpha(cotton_dirt->fetchAlpha() + kDirtStep);
    } else {
        dirt_wound->applyHidden(true);
        // The cotton has reached 186 by steady steps (93 times 2) and is now set to 250, so it
        // looks fully soiled.
        cotton_dirt->applyAlpha(250);
        button_enable[kDirtTask] = 2;
        returning_tool = kCotton - 1;
        button_completion();
    }
}

// Treats the three sores in one go: unlike the bandage, the tube stays in hand until the last is
// covered. The tip, 130 page units left of the finger, must be in the glass, while the tube's
// whole box decides which sore is hit.
void Phase1_View::use_tube() {
    ZorImage* tube = tools_in_hand[kTube - 1];
    tube->applyPosition(touch_point.x, touch_point.y);
    tip_bubble->applyPosition(touch_point.x + page::x(kTubeTip.x), touch_point.y + page::y(kTubeTip.y));
    if (!in_glass(tip_bubble->fetchPosition()) || button_enable[kCreamTask] != 0) return;
    for (int i = 0; i < 3; ++i) {
        if (!tube->boundingBox().containsPoint(layer_position(cream_wounds[i])) || cream_applied[i] != 0) continue;
        ZorSound::playEffect("tube press.mp3");
        cream_applied[i] = 2;
        // The blob appears almost at once, then sore and cream wait 0.5 s and fade over 1 s, so
        // both are gone after about 1.5 s. Each node gets an action of its own, since a running
        // action belongs to one target.
        cream_blobs[i]->applyAction(ZorScaleTo::applyScale(0.01f, page::meanScale()));
        for (ZorImage* n : {cream_wounds[i], cream_blobs[i]})
            n->applyAction(ZorSequence::applySequence(ZorDelayTime::applyDelayTime(0.5f), ZorFadeOut::applyFadeOut(1.0f)));
        if (cream_applied[0] == 2 && cream_applied[1] == 2 && cream_applied[2] == 2) {
            ZorSound::playEffect("feeling bit better.mp3");
            button_enable[kCreamTask] = 2;
            returning_tool = kTube - 1;
            button_completion();
        }
    }
}

// Shrinks the bump by 0.01 a move while the ice covers it, and finishes on the first move that
// finds the scale at 0.2 or less. From 0.4 that takes about twenty moves.
void Phase1_View::use_ice() {
    ZorImage* ice = tools_in_hand[kIce - 1];
    ice->applyPosition(touch_point.x, touch_point.y);
    tip_bubble->applyPosition(touch_point.x, touch_point.y);
    if (!in_glass(tip_bubble->fetchPosition()) || button_enable[kBumpTask] != 0 ||
        !ice->boundingBox().containsPoint(layer_position(bump_wound)))
        return;
    if (bump_wound->fetchScaleX() > kBumpDone) {
        if (loop_sound_on == 0) {
            loop_sound_on = 1;
            loop_sound_id = static_cast<int>(ZorSound::playEffect("Tissue.mp3"));
            ZorTimer::ZorScheduleOnce(this, &TreatmentView::sound_set, kTissueEveryIce);
        }
        // The x scale is the measure, and the new value is applied to both axes.
        bump_wound->applyScale(bump_wound->fetchScaleX() - kBumpStep);
    } else {
        bump_wound->applyHidden(true);
        returning_tool = kIce - 1;
        button_enable[kBumpTask] = 2;
        button_completion();
    }
}

// ---------------------------------------------------------------------------------------
// Touches

void Phase1_View::xtTouchesBegan(const tw::TouchSet& touches, tw::TouchEvent*) {
    if (!read_touch(touches)) return;
    touch_top_bar();

    // The first match wins, so overlapping parts are settled by this order: machine, arrows, panel
    // button, glass. The arrow branch is empty because touch_panel_arrows has already done the
    // work.
    if (tool_state == kIdle) {
        if (touched(machine)) {
            tool_state = kMachineDrag;
            // The finger takes over from the slide-in.
            machine->stopAllActions();
            start_loop_sound("zoomer machine movement.mp3");
        } else if (touch_panel_arrows()) {
        } else if (const int k = touch_panel_button()) {
            take_tool(k);
        } else if (touched(magnifier_glass)) {
            tool_state = kGlassDrag;
            start_loop_sound("Zoom view Machine.mp3");
        }
    }

    if (tool_state == kMachineDocked && touched(joystick)) {
        ZorSound::playEffect("joystick press.mp3");
        // Changing the state at once makes a second press miss this branch, so starter_exit is
        // scheduled a single time.
        tool_state = kJoystickPressed;
        joystick->applyAction(ZorMoveTo::applyMove(0.5f, page::x(kJoystickPushed.x), page::y(kJoystickPushed.y)));
        hide_hint(kJoystickHint);
        ZorTimer::ZorScheduleOnce(this, &Phase1_View::starter_exit, 0.5f);
    }

    // Picks up a plucker that was let go with a thorn in it. While parked the state is not kIdle,
    // so no other tool or the glass can be taken until the thorn has been delivered.
    if (holding_thorn == 1 && tool_state == kPluckerParked &&
        touched(tools_in_hand[kPlucker - 1]))
        tool_state = kPlucker;

    hide_top_bar_for_tool();
    logTouchPoint(touch_point);
}

void Phase1_View::xtTouchesMoved(const tw::TouchSet& touches, tw::TouchEvent*) {
    if (!read_touch(touches)) return;
    look_at_finger();
    // A handler may change tool_state in the middle of a drag. The remaining moves of that finger
    // then fall through to the default and do nothing.
    switch (tool_state) {
        case kMachineDrag: drag_machine(); break;
        case kGlassDrag: drag_glass(); break;
        case kPlucker: use_plucker(); break;
        case kBandage: use_bandage(); break;
        case kCotton: use_cotton(); break;
        case kTube: use_tube(); break;
        case kIce: use_ice(); break;
        default: break;
    }
    logTouchPoint(touch_point);
}

void Phase1_View::xtTouchesEnded(const tw::TouchSet& touches, tw::TouchEvent*) {
    if (!read_touch(touches)) return;
    face_back_on_release();
    switch (tool_state) {
        // A machine released short of the dock stays where it was left and can be grabbed again.
        case kMachineDrag:
            tool_state = kIdle;
            stop_loop_sound();
            break;
        case kGlassDrag:
            tool_state = kIdle;
            stop_loop_sound();
            if (top_bar_hidden == 1) show_top_bar();
            break;
        case kPlucker:
            // A plucker holding a thorn waits where it is instead of going back, as the thorn
            // still has to reach the plate.
            if (holding_thorn == 1) {
                tool_state = kPluckerParked;
            } else {
                returning_tool = kPlucker - 1;
                button_completion();
            }
            break;
        case kBandage:
        case kCotton:
        case kTube:
        case kIce:
            // Turns the state 1 to 5 into the tool index 0 to 4. It must be read before
            // button_completion, which may move the state on.
            returning_tool = tool_state - 1;
            button_completion();
            break;
        default:
            break;
    }
    logTouchPoint(touch_point);
}

// True while a finger is moving the machine, the glass or one of the five tools. A parked plucker
// (7), a returning tool (10) and the docked machine (351) do not count.
bool Phase1_View::xtHoldsDrag() const {
    return tool_state == kMachineDrag || tool_state == kGlassDrag || (tool_state >= kPlucker && tool_state <= kIce);
}
