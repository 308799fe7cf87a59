/*
 * Runs the broken hand phase: the x-ray machine is dragged onto the patient, its joystick opens a
 * window on the bones, and four tools then pick out the loose pieces, set the bone, wrap a bandage
 * and put on a plaster. tool_state decides which handler a touch reaches, and the handlers change
 * it as steps begin and end. Progress is kept in button_enable3: 0 is open, 2 is written here when
 * the work is done, and 5 is what the next task waits for, so the order is fixed. A tool goes back
 * by setting returning_tool and then calling button_completion.
 */
#include "treatment/Phase3_View.h"

#include <algorithm>

#include "kit/ZorArray.h"
#include "kit/ZorImage.h"
#include "kit/ZorLayer.h"
#include "kit/ZorSound.h"
#include "kit/ZorString.h"
#include "kit/ZorTimer.h"
#include "kit/actions/ZorCallFuncN.h"
#include "kit/actions/ZorDelayTime.h"
#include "kit/actions/ZorEaseElasticIn.h"
#include "kit/actions/ZorEaseElasticOut.h"
#include "kit/actions/ZorFrameAnimation.h"
#include "kit/actions/ZorMoveBy.h"
#include "kit/actions/ZorMoveTo.h"
#include "kit/actions/ZorScaleTo.h"
#include "kit/actions/ZorSequence.h"
#include "kit/effects/ZorActionEffects.h"
#include "shell/DesignSpace.h"
#include "shell/GameGlobals.h"
#include "engine/actions/Animate.h"
#include "engine/base/StateRegistry.h"
#include "engine/scene/RenderTexture.h"

namespace {

// Some numbers here are repeated further down and must be changed together: tool_count 4 with the
// four tools built in init, return_state 25 with kToolReturning, and done_state 100 with
// kComplete.
const TreatmentView::Traits kTraits{
    .class_name = "Phase3_View",
    .screen_name = "Phase3View",
    .flags = button_enable3,
    .tool_count = 4,
    .blink_seconds = 5.0f,
    .blink_waits_for_idle = false,
    .face_reactions = false,
    .dimmed_arrow_opacity = 100,
    .return_state = 25,
    .start_sound = "other button.mp3",
    .completion_stops_loop = false,
    .top_bar_sound = "setting button.mp3",
    .done_voices = {"you doing a great job.mp3", nullptr},
    .golden_done_state = -1,
    .done_state = 100,
    .goggles_before_done = true,
    .pad_in_delay = 3.0f,
    .pad_stay = 1.0f,
    .set_move_delay = 2.0f,
};

// tool_state values of this phase.
enum : int {
    kIdle = 0,
    // 1 to 4 are also the tool numbers that take_tool receives. tools_in_hand and returning_tool
    // count from 0, hence the "- 1" wherever they are used: kBandage is 3 and its picture is
    // tools_in_hand[2]. The four must stay next to each other, since xtHoldsDrag tests them as a
    // range.
    kPlucker = 1,
    kBoneSetter = 2,
    kBandage = 3,
    kBelt = 4,
    kMachineDrag = 10,
    kMachineDocked = 20,
    kJoystickPressed = 21,
    kToolReturning = 25,
    kPluckerParked = 27,
    kPopupOpen = 40,
    kSettingBone = 50,
    kComplete = 100,
};

// Completion flag entries, one per tool.
enum : int { kPiecesTask = 0, kSettingTask = 1, kBandageTask = 2, kPlasterTask = 3 };

// Positions are in page units. page::picture takes them as they are, while a position set later
// has to go through page::x and page::y first.
struct Placed {
    const char* file;
    float x, y;
};

// What the x-ray shows.
constexpr Placed kBody{"phase3_X-Ray-Body-0.png", 389, 500};
constexpr const char* kMendedBody = "phase3_X-Ray-Body-2.png";
constexpr Placed kPieces[3] = {
    {"phase3_had_1-Part.png", 319, 484}, {"phase3_had_2-part.png", 324, 494}, {"phase3_had_3-Part.png", 309, 497}};
constexpr Placed kBreaks[2] = {{"phase3_had_bre_1-Part.png", 315, 510}, {"phase3_had_bre_2-Part.png", 305, 480}};
constexpr Placed kBandageOn{"phase3_Bandage-Use-1.png", 315, 500};
constexpr Placed kPlaster{"phase3_plaster_hand_1.png", 315, 500};
constexpr float kPlasterScale = 0.2f;
constexpr float kPlasterTurn = 100;

// The machine, its dock and the starter.
constexpr tw::Point kMachineStart{1084, 315};
constexpr tw::Point kMachineRest{591, 476};
constexpr float kMachineMinX = 400;
constexpr tw::Point kDockPoint{385, 494};
constexpr tw::Point kMachineDockedAt{405, 500};
constexpr tw::Point kStarterBaseOn{130, 880};
constexpr tw::Point kJoystickOn{50, 880};
constexpr float kJoystickPush = 80;
constexpr float kXrayStartDelay = 1.0f;
constexpr int kMachineHint = 0;
constexpr int kJoystickHint = 4;

// The window: created aside, then placed where it stays.
constexpr tw::Point kWindowMade{784, 512};
constexpr tw::Point kWindowAt{359, 240};
constexpr tw::Vec2 kWindowAnchor{0.2f, 0};

// Plate and tips; tip offsets from the finger, in page units.
constexpr tw::Point kOffStage{-384, 875};
// The drop spot stands still and is not part of the moving plate. It lies 104 units to the right
// of kPlateIn, and a piece can be put down on it even while the plate is still sliding in.
constexpr tw::Point kPlateTargetAt{288, 360};
constexpr tw::Point kPlateIn{184, 360};
constexpr tw::Point kPlateOut{-484, 360};
constexpr tw::Vec2 kPluckerTip{-160, 50};
// Close to the tip offset, so that the piece seems to sit in the jaws: a finger at (400, 500) puts
// the tip at (240, 550) and the piece at (225, 562).
constexpr tw::Vec2 kHeldPieceAt{-175, 62};
constexpr tw::Vec2 kSetterTip{-110, 190};
constexpr tw::Point kSetterAtWork{429, 299};
constexpr float kSetterFrame = 0.3f;
constexpr float kSettingSeconds = 1.0f;

// Tool panel.
constexpr tw::Point kTrayOn{384, 120};
constexpr tw::Point kPanelShown{384, 150};
constexpr float kArrowSlide = 220;

// The plaster chooser.
constexpr tw::Point kPopupPadAt{384, 512};
constexpr tw::Point kCancelAt{640, 840};
constexpr float kBeltColumns[4] = {190, 320, 450, 580};
constexpr float kBeltRows[3] = {700, 505, 315};
constexpr float kPopupSeconds = 1.0f;
// The squash a pressed belt plays (three steps) before it leaves the chooser.
constexpr float kBeltPress = 0.1f;

constexpr float kElasticPeriod = 1.0f;

// Takes page units and converts them itself; a point that is already converted, such as
// touch_point, would be scaled twice.
tw::ActionInterval* elasticMoveTo(float seconds, tw::Point pagePoint) {
    return ZorEaseElasticOut::applyEaseElasticOut(
        ZorMoveTo::applyMove(seconds, page::x(pagePoint.x), page::y(pagePoint.y)), kElasticPeriod);
}

}  // namespace

Phase3_View::Phase3_View() : TreatmentView(kTraits) {}

// The order of the steps matters. build_xray_content has to run before build_cutout, which
// restacks its pictures, and before set_pictures_from_flags, which may change the body picture.
// patient_layer must exist before build_patient fills it and build_cutout lists it.
bool Phase3_View::init() {
    if (!begin_treatment()) return false;
    // Only the piece by piece record starts afresh; button_enable3 is left as it was. Leaving
    // after two of the three pieces means picking all three again, because phase_start shows every
    // piece while that task is at 0.
    for (int& p : pieces_picked) p = 0;
    holding_piece = 0;

    load_patient_frames({"blk", "lka"});

    build_road();
    build_background();
    bad_picture = page::picture(this, "general_bad.png", 384, 475);
    patient_layer = ZorLayer::layerAdd(this);
    patient_layer->applyPosition(0, 0);
    build_patient(patient_layer);

    build_xray_content();

    build_hints({"phase3_hint_1.png", "phase3_hint_2.png", "phase3_hint_3.png", "phase3_hint_4.png",
                 "phase2_Zoom-View-Hint_main.png"});
    build_look_regions();
    build_pad("phase3_p2_pad.png", {{225, 720}, {441, 720}, {225, 550}, {225, 370}});
    build_machine();
    build_tray();
    build_plate_and_tips();
    build_panel({"phase3_Pluckr-Penal.png", "phase3_p2_Pluckr-2-Penal.png", "phase3_Bandage--Penal.png",
                 "phase3_Bealt-Penal.png"},
                5);
    build_panel_arrows();
    panel_prev->applyAlpha(100);
    // Listed in tool number order, entry k - 1 for tool k, which is why the belt needs an entry as
    // well.
    build_tools_in_hand({{"phase3_Pluckr--Use-1.png", 0.95f, 0.1f},
                         {"phase3_p2_Pluckr-2-Use-1.png", 0.9f, 0},
                         {"phase3_Bandage-Use-1.png", 0.9f, 0.5f},
                         // The belt opens the chooser instead; this one is never shown.
                         {"phase2_Guams-Remover-Use.png", 0.2f, 0.9f}});
    build_popup();
    build_cutout();

    // The opening: the machine comes in and its hint shows.
    show_hint(kMachineHint);
    machine->applyAction(elasticMoveTo(1.0f, kMachineRest));

    schedule_blinking();
    set_pictures_from_flags();

    build_top_bar();
    hide_top_bar();

    register_bridge();
    apply_screen_fit();
    call_advertisement();
    register_state();
    return true;
}

// All of these are made hidden, and phase_start chooses from the flags which to show. A hidden
// picture is still of use: the box of applied_bandage is the target that use_bandage tests
// against.
void Phase3_View::build_xray_content() {
    auto inside = [this](const Placed& p) {
        ZorImage* image = page::picture(this, p.file, p.x, p.y, 1);
        image->applyHidden(true);
        return image;
    };
    xray_body = inside(kBody);
    for (int i = 0; i < 3; ++i) bone_pieces[i] = inside(kPieces[i]);
    for (int i = 0; i < 2; ++i) bone_breaks[i] = inside(kBreaks[i]);
    applied_bandage = inside(kBandageOn);
    plaster_hand = inside(kPlaster);
    plaster_hand->applyScaleX(kPlasterScale * page::scaleX());
    plaster_hand->applyScaleY(kPlasterScale * page::scaleY());
    plaster_hand->applyRotation(kPlasterTurn);
}

void Phase3_View::build_machine() {
    build_starter("phase3_Zoom-Out-X-Ray-Machin.png", kMachineStart.x, kMachineStart.y);
    // With the anchor a fifth of the way across, part of the picture reaches to the left of the
    // finger. drag_machine relies on that to touch the dock point.
    machine->applyAnchorPoint(0.2f, 0.5f);
    dock_point = page::picture(this, "phase2_Guams-1.png", kDockPoint.x, kDockPoint.y);
    dock_point->applyHidden(true);
}

void Phase3_View::build_plate_and_tips() {
    build_hand_plate();
    // A child of the plate, so it slides out together with it once a piece has been dropped.
    plate_piece = ZorImage::imageAdd(hand_plate, "phase3_had_2-part.png", hand_plate->fetchWidth() / 1.3f,
                                     hand_plate->fetchHeight() / 2);
    plate_piece->applyHidden(true);
    // plate_target and tip_bubble stay hidden and serve only through their bounding boxes.
    // tip_bubble is shared by the plucker and the bone setter, and each moves it to its own tip
    // offset.
    plate_target = page::picture(this, "bg_small-bubble.png", kPlateTargetAt.x, kPlateTargetAt.y, 4);
    plate_target->applyHidden(true);
    tip_bubble = page::picture(this, "bg_small-bubble.png", kOffStage.x, kOffStage.y, 4);
    tip_bubble->applyHidden(true);
    held_piece = page::picture(this, "phase3_had_1-Part.png", kOffStage.x, kOffStage.y, 6);
    held_piece->applyHidden(true);
}

void Phase3_View::build_popup() {
    plaster_popup = ZorLayer::layerAdd(this);
    reorderChild(plaster_popup, 6);
    // Scale 0 is the closed chooser. open_popup and close_popup only animate this scale, and
    // touch_popup takes no touch while it is 0.
    plaster_popup->applyScale(0);
    popup_pad = page::picture(plaster_popup, "phase3_pad_use.png", kPopupPadAt.x, kPopupPadAt.y);
    cancel_button = page::picture(plaster_popup, "phase3_cancel-button.png", kCancelAt.x, kCancelAt.y);
    cancel_button->applyScale(0);
    // Fills the grid row by row, four to a row: j = 5 lands in column 1 and row 1, at (320, 505),
    // with picture number 6. Four columns and three rows give 12 places, so kBelts must not go
    // beyond that without more rows.
    for (int j = 0; j < kBelts; ++j)
        belt_thumbs[j] = page::picture(plaster_popup, ZorString::stringWithFormat("phase3_thu_pad_belt_%d.png", j + 1)->str(),
                                       kBeltColumns[j % 4], kBeltRows[j / 4]);
}

void Phase3_View::build_cutout() {
    add_mask("phase3_Zoom-In-X-Ray-Machin - Black.png", kWindowMade.x, kWindowMade.y);
    // The mask and the frame get the same anchor here and the same position below. Change one
    // without the other and the frame no longer sits around the hole.
    magnifier_mask->applyAnchorPoint(kWindowAnchor.x, kWindowAnchor.y);
    xray_head = page::picture(this, "phase3_Zoom-In-X-Ray-Machin.png", kWindowMade.x, kWindowMade.y, 3);
    xray_head->applyScale(page::meanScale());
    xray_head->applyAnchorPoint(kWindowAnchor.x, kWindowAnchor.y);
    // After the mask, which clears the frame under the window first.
    for (ZorImage* n : {xray_body, bone_pieces[0], bone_pieces[1], bone_pieces[2], bone_breaks[0], bone_breaks[1],
                        applied_bandage, plaster_hand})
        reorderChild(n, 1);
    // Made now, drawn only when the x-ray starts: until then it is clear and the plain
    // scene shows.
    build_view_texture();
    // The pictures of the ordinary scene, in the order in which init made them. The x-ray pictures
    // are left out of the list.
    set_outside_list({road_a, road_b, background, bad_picture, patient_layer});
    for (ZorImage* n : {magnifier_mask, xray_head}) {
        n->applyPosition(page::x(kWindowAt.x), page::y(kWindowAt.y));
        n->applyHidden(true);
    }
}

// A return to the phase shows the x-ray as the work left it: the set bone stays set. The
// dressings come back with the x-ray itself (phase_start).
void Phase3_View::set_pictures_from_flags() {
    // Any value but 0 counts, so the bone shows as set both at 2 and at 5.
    if (button_enable3[kSettingTask] != 0) xray_body->imageChange(kMendedBody);
}

void Phase3_View::call_advertisement() {}

// The counts repeat the array sizes, 3 pieces, 2 breaks and kBelts thumbnails, and must change
// along with them.
void Phase3_View::register_phase_state() {
    auto& r = tw::StateRegistry::instance();
    r.watchNode(this, "patient_layer", &patient_layer);
    r.watchNode(this, "xray_body", &xray_body);
    r.watchNodeArray(this, "bone_pieces", bone_pieces, 3);
    r.watchNodeArray(this, "bone_breaks", bone_breaks, 2);
    r.watchNode(this, "applied_bandage", &applied_bandage);
    r.watchNode(this, "plaster_hand", &plaster_hand);
    r.watchNode(this, "dock_point", &dock_point);
    r.watchNode(this, "xray_head", &xray_head);
    r.watchNode(this, "plate_piece", &plate_piece);
    r.watchNode(this, "plate_target", &plate_target);
    r.watchNode(this, "held_piece", &held_piece);
    r.watchNode(this, "plaster_popup", &plaster_popup);
    r.watchNode(this, "popup_pad", &popup_pad);
    r.watchNode(this, "cancel_button", &cancel_button);
    r.watchNodeArray(this, "belt_thumbs", belt_thumbs, kBelts);
    r.watchIntArray(this, "pieces_picked", pieces_picked, 3);
    r.watchInt(this, "holding_piece", &holding_piece);
}

// ---------------------------------------------------------------------------------------
// Opening machine

void Phase3_View::grab_machine() {
    tool_state = kMachineDrag;
    // The finger takes over from the slide-in or the spring back.
    machine->stopAllActions();
    ZorSound::stopAllEffects();
    // Stopping every effect ended any loop of ours too.
    loop_sound_on = 0;
    ZorSound::playEffect("an x ray machine.mp3");
    start_loop_sound("zoomer machine movement.mp3");
}

void Phase3_View::drag_machine() {
    // The machine's own position is held at 400 or more, while the dock point is at 385. It is
    // therefore the part left of the anchor that has to cover the dock point, not the finger.
    machine->applyPosition(std::max(touch_point.x, page::x(kMachineMinX)), touch_point.y);
    if (!machine->boundingBox().containsPoint(dock_point->fetchPosition())) return;
    stop_loop_sound();
    // Ends the drag while the finger is still down. Neither the move handler nor the end handler
    // has a case for this state, so lifting the finger does not send the machine back.
    tool_state = kMachineDocked;
    machine->applyPosition(page::x(kMachineDockedAt.x), page::y(kMachineDockedAt.y));
    hide_hint(kMachineHint);
    show_hint(kJoystickHint);
    starter_base->applyAction(elasticMoveTo(1.0f, kStarterBaseOn));
    joystick->applyAction(elasticMoveTo(1.0f, kJoystickOn));
}

// Reached only when the finger lifts before docking. The machine returns to kMachineRest, where
// its first slide-in ended, and the hint stays up for another try.
void Phase3_View::release_machine() {
    tool_state = kIdle;
    machine->stopAllActions();
    machine->applyAction(elasticMoveTo(1.0f, kMachineRest));
    stop_loop_sound();
}

void Phase3_View::press_joystick() {
    ZorSound::playEffect("joystick press.mp3");
    // Leaving kMachineDocked at once means that a second tap on the joystick cannot schedule
    // phase_start again.
    tool_state = kJoystickPressed;
    hide_hint(kJoystickHint);
    // The push takes 0.5 seconds and phase_start comes after 1, so the stick finishes its move
    // before it is hidden.
    joystick->applyAction(ZorMoveBy::applyMove(0.5f, page::x(kJoystickPush), 0));
    ZorTimer::ZorScheduleOnce(this, &Phase3_View::phase_start, kXrayStartDelay);
}

// Puts the starter away, opens the window if there is work left, and brings in the tools. Which
// bones and dressings appear depends on the flags alone, so it serves a first visit and a return
// alike.
void Phase3_View::phase_start(float) {
    show_top_bar();
    for (ZorImage* part : {starter_base, joystick, machine}) {
        // The hidden state is also tested in xtTouchesBegan, where it keeps the machine from being
        // grabbed again even if the window stays shut.
        part->applyHidden(true);
        part->applyScale(0);
    }
    // With no task open the window is not shown and the plain scene remains, but the tool panel
    // still comes in.
    if (any_flag_open()) {
        // The window is shown before its first drawing, so that drawing has the hole.
        magnifier_mask->applyHidden(false);
        xray_head->applyHidden(false);
        clear_texture();
        draw_taxture();
        xray_body->applyHidden(false);
        if (button_enable3[kSettingTask] == 0)
            for (ZorImage* b : bone_breaks) b->applyHidden(false);
        if (button_enable3[kPiecesTask] == 0)
            for (ZorImage* p : bone_pieces) p->applyHidden(false);
        // Work done on an earlier visit is still on the hand.
        if (button_enable3[kBandageTask] != 0) applied_bandage->applyHidden(false);
        if (button_enable3[kPlasterTask] != 0) plaster_hand->applyHidden(false);
        // Goes on being called until on_pad_in unschedules it.
        ZorTimer::ZorSchedule(this, &TreatmentView::xray_view);
    }
    tool_state = kIdle;
    tool_start();
}

// The arrows move by a distance and the tray and button to a place. page::x converts both kinds,
// which works only while it is a plain scale without an offset.
void Phase3_View::tool_start() {
    panel_next->applyAction(ZorEaseElasticOut::applyEaseElasticOut(ZorMoveBy::applyMove(1.0f, page::x(-kArrowSlide), 0),
                                                                   kElasticPeriod));
    panel_prev->applyAction(ZorEaseElasticOut::applyEaseElasticOut(ZorMoveBy::applyMove(1.0f, page::x(kArrowSlide), 0),
                                                                   kElasticPeriod));
    tool_tray->applyAction(elasticMoveTo(1.0f, kTrayOn));
    panel_buttons[0]->applyAction(elasticMoveTo(1.0f, kPanelShown));
    tool_state = kIdle;
}

// ---------------------------------------------------------------------------------------
// Plate

void Phase3_View::plate_in() {
    // Each pick calls for an empty plate, so the piece from the last drop is hidden, and a plate
    // still on its way out is stopped before it is sent back in.
    plate_piece->applyHidden(true);
    hand_plate->stopAllActions();
    hand_plate->applyAction(elasticMoveTo(1.0f, kPlateIn));
}

void Phase3_View::plate_out() {
    hand_plate->applyAction(ZorEaseElasticIn::applyEaseElasticIn(
        ZorMoveTo::applyMove(1.0f, page::x(kPlateOut.x), page::y(kPlateOut.y)), kElasticPeriod));
}

// ---------------------------------------------------------------------------------------
// Tools

void Phase3_View::take_tool(int k) {
    // The belt never becomes the tool_state. It opens the chooser instead, and until the bandage
    // entry has reached 5, not just 2, the touch does nothing.
    if (k == kBelt) {
        // The plaster waits for the bandage.
        if (button_enable3[kBandageTask] == 5) open_popup();
        return;
    }
    tool_state = k;
    button_start();
}

// Runs on every finger move and does both halves of the job: picking a piece when the tip box
// covers its position, and dropping it when the held piece's box meets plate_target. Three such
// rounds finish the task.
void Phase3_View::use_plucker() {
    const float x = touch_point.x, y = touch_point.y;
    ZorImage* plucker = tools_in_hand[kPlucker - 1];
    plucker->applyHidden(false);
    plucker->applyPosition(x, y);
    tip_bubble->applyPosition(x + page::x(kPluckerTip.x), y + page::y(kPluckerTip.y));
    held_piece->applyPosition(x + page::x(kHeldPieceAt.x), y + page::y(kHeldPieceAt.y));

    for (int i = 0; i < 3; ++i) {
        // holding_piece is tested again for each piece, so with two pieces under the tip only the
        // one with the lower index is taken and the other waits for the next round.
        if (!tip_bubble->boundingBox().containsPoint(bone_pieces[i]->fetchPosition()) || pieces_picked[i] != 0 ||
            holding_piece != 0 || button_enable3[kPiecesTask] != 0)
            continue;
        ZorSound::playEffect("pick bone partical.mp3");
        plate_in();
        holding_piece = 1;
        pieces_picked[i] = 2;
        bone_pieces[i]->applyHidden(true);
        held_piece->applyHidden(false);
        plucker->imageChange("phase3_Pluckr--Use-2.png");
    }

    // Checked in the same move as the pick, after held_piece has been placed for this finger
    // position.
    if (holding_piece == 1 && plate_target->boundingBox().intersects(held_piece->boundingBox())) {
        ZorSound::playEffect("oa.mp3");
        ZorSound::playEffect("putting thorn in plates.mp3");
        holding_piece = 0;
        held_piece->applyHidden(true);
        plate_piece->applyHidden(false);
        plucker->imageChange("phase3_Pluckr--Use-1.png");
        plate_out();
        if (pieces_picked[0] == 2 && pieces_picked[1] == 2 && pieces_picked[2] == 2) {
            // The flag is set before button_completion is called. A tool put back without success
            // makes the same call with its flag unchanged.
            button_enable3[kPiecesTask] = 2;
            returning_tool = kPlucker - 1;
            button_completion();
        }
    }
}

// Starts only once the pieces entry is at 5 and the bone is still unset. Until then the tool just
// follows the finger, even over the break.
void Phase3_View::use_bone_setter() {
    const float x = touch_point.x, y = touch_point.y;
    ZorImage* setter = tools_in_hand[kBoneSetter - 1];
    setter->applyHidden(false);
    setter->applyPosition(x, y);
    tip_bubble->applyPosition(x + page::x(kSetterTip.x), y + page::y(kSetterTip.y));
    if (!tip_bubble->boundingBox().intersects(bone_breaks[0]->boundingBox()) || button_enable3[kPiecesTask] != 5 ||
        button_enable3[kSettingTask] != 0)
        return;
    ZorSound::playEffect("bone repair.mp3");
    // The setter works on its own now; the finger no longer moves it.
    tool_state = kSettingBone;
    setter->applyPosition(page::x(kSetterAtWork.x), page::y(kSetterAtWork.y));
    // Squeeze, open, squeeze.
    ZorArray* frames = ZorArray::setObjects(ZorString::stringWithFormat("phase3_p2_Pluckr-2-Use-%d.png", 2),
                                            ZorString::stringWithFormat("phase3_p2_Pluckr-2-Use-%d.png", 1),
                                            ZorString::stringWithFormat("phase3_p2_Pluckr-2-Use-%d.png", 2));
    setter->applyAction(ZorFrameAnimation::applyFrame(kSetterFrame, frames));
    ZorTimer::ZorScheduleOnce(this, &Phase3_View::plucker_end, kSettingSeconds);
}

// Finishes the work of the bone setter, in spite of its name: the breaks give way to the mended
// body, and only now does the task count as done.
void Phase3_View::plucker_end(float) {
    for (ZorImage* b : bone_breaks) b->applyHidden(true);
    xray_body->imageChange(kMendedBody);
    button_enable3[kSettingTask] = 2;
    returning_tool = kBoneSetter - 1;
    button_completion();
}

void Phase3_View::use_bandage() {
    ZorImage* bandage = tools_in_hand[kBandage - 1];
    bandage->applyHidden(false);
    bandage->applyPosition(touch_point.x, touch_point.y);
    // applied_bandage is tested while it is still hidden. Its place on the hand is the target, and
    // the same picture is then shown as the result.
    if (!bandage->boundingBox().intersects(applied_bandage->boundingBox()) || button_enable3[kSettingTask] != 5 ||
        button_enable3[kBandageTask] != 0)
        return;
    ZorSound::playEffect("feeling bit better.mp3");
    ZorSound::playEffect("bone clip.mp3");
    bandage->applyHidden(true);
    applied_bandage->applyHidden(false);
    ZorActionEffects::ZorEntryAction(applied_bandage, 0.2f, 0.1f, ActionEffectSquash);
    button_enable3[kBandageTask] = 2;
    returning_tool = kBandage - 1;
    button_completion();
}

// ---------------------------------------------------------------------------------------
// Plaster chooser

void Phase3_View::open_popup() {
    // The chooser also opens when a plaster is already on, but without the sounds, and touch_popup
    // then ignores the belts.
    if (button_enable3[kPlasterTask] == 0) {
        ZorSound::playEffect("plaster.mp3");
        ZorSound::playEffect("plaster Pop Up menu.m4a");
    }
    tool_state = kPopupOpen;
    // A closing animation may still be running if the belt is tapped again quickly; left alone, it
    // would pull the scale back towards 0.
    plaster_popup->stopAllActions();
    plaster_popup->applyAction(ZorEaseElasticOut::applyEaseElasticOut(ZorScaleTo::applyScale(kPopupSeconds, 1.0f)));
    ZorActionEffects::ZorEntryAction(cancel_button, 0.2f, 0.3f, ActionEffectSquash);
}

void Phase3_View::close_popup() {
    plaster_popup->stopAllActions();
    plaster_popup->applyAction(ZorEaseElasticIn::applyEaseElasticIn(ZorScaleTo::applyScale(kPopupSeconds, 0)));
}

// Handles one tap in the open chooser. The cancel button is tested first and works whatever the
// flag says; a belt counts only while the plaster task is at 0. A tap anywhere else leaves the
// chooser open.
void Phase3_View::touch_popup() {
    // A chooser of no size has nothing to touch (and no space to convert into).
    if (plaster_popup->fetchScaleX() == 0 || plaster_popup->fetchScaleY() == 0) return;
    // The thumbnails' boxes are in the chooser's own space, which is scaled while it opens and
    // closes, so the touch goes through world space into it.
    const tw::Point p = plaster_popup->convertToNodeSpace(convertToWorldSpace(touch_point));

    if (cancel_button->boundingBox().containsPoint(p)) {
        ZorSound::playEffect("other button.mp3");
        tool_state = kIdle;
        close_popup();
        ZorActionEffects::ZorEntryAction(cancel_button, 0.2f, 0.3f, ActionEffectSquash);
        show_top_bar();
        // A plaster put on just before the phase was left last time still waits for its
        // reward: closing the chooser is putting the belt back.
        if (button_enable3[kPlasterTask] == 2) {
            returning_tool = kBelt - 1;
            button_completion();
        }
        return;
    }
    // A plaster already on: the belts only look.
    if (button_enable3[kPlasterTask] != 0) return;
    for (int j = 0; j < kBelts; ++j) {
        ZorImage* belt = belt_thumbs[j];
        if (!belt->boundingBox().containsPoint(p)) continue;
        ZorSound::playEffect("plaster Pop Up menu.m4a");
        ZorActionEffects::ZorEntryAction(belt, kBeltPress, 0.1f, ActionEffectSquash);
        belt->applyScale(0);
        // The press ends at full size; the belt is used, so it leaves the chooser after.
        belt->applyAction(ZorSequence::applySequence(ZorDelayTime::applyDelayTime(3 * kBeltPress),
                                                     ZorCallFuncN::create(this, &Phase3_View::belt_gone)));
        // The plaster has the same number as the thumbnail: the belt at j = 5 gives
        // phase3_plaster_hand_6.png.
        plaster_hand->imageChange(ZorString::stringWithFormat("phase3_plaster_hand_%d.png", j + 1)->str());
        plaster_hand->applyHidden(false);
        tool_state = kIdle;
        show_top_bar();
        close_popup();
        button_enable3[kPlasterTask] = 2;
        returning_tool = kBelt - 1;
        button_completion();
        // One tap puts on one plaster; no further belts are tested.
        return;
    }
}

// The sequence hands over the belt it ran on, so one callback serves all the thumbnails.
void Phase3_View::belt_gone(tw::Node* belt) {
    if (belt) belt->setScale(0);
}

// ---------------------------------------------------------------------------------------
// Completion

void Phase3_View::on_pad_in() {
    // The repeated call is stopped first, so that it does not go on working on a window that has
    // been hidden and a texture that has been cleared.
    ZorTimer::ZorUnschedule(this, &TreatmentView::xray_view);
    for (ZorImage* n : {magnifier_mask, xray_head, xray_body, plaster_hand, applied_bandage}) n->applyHidden(true);
    clear_view_transparent();
}

void Phase3_View::set_move(float) {
    // Idle is the state in which the panel buttons and arrows answer, so this gives them back to
    // the player.
    tool_state = kIdle;
    show_top_bar();
}

// ---------------------------------------------------------------------------------------
// Touches

void Phase3_View::xtTouchesBegan(const tw::TouchSet& touches, tw::TouchEvent*) {
    // One touch goes to one place, chosen by tool_state: to the chooser alone while it is open, or
    // when idle to the first match among machine, arrows, window and tool buttons. The window
    // comes before the buttons, so a touch on it never takes a tool.
    if (!read_touch(touches)) return;
    touch_top_bar();

    if (tool_state == kPopupOpen) {
        touch_popup();
    } else if (tool_state == kIdle) {
        // Once the x-ray runs (or the machine is put away) the machine stays where it is.
        if (magnifier_mask->fetchHidden() && !machine->fetchHidden() &&
            touched(machine)) {
            grab_machine();
        } else if (touch_panel_arrows()) {
        } else if (touched(magnifier_mask)) {
            // The window itself is not a button.
        } else if (const int k = touch_panel_button()) {
            // k is the tool number, 1 to 4; 0 means that no button was hit.
            take_tool(k);
        }
    }

    if (tool_state == kMachineDocked && touched(joystick)) press_joystick();

    // While a piece is held the state is not idle, so no other tool can be taken until the plucker
    // has been picked up again and the piece dropped.
    if (tool_state == kPluckerParked && touched(tools_in_hand[kPlucker - 1]))
        tool_state = kPlucker;

    hide_top_bar_for_tool();
    logTouchPoint(touch_point);
}

void Phase3_View::xtTouchesMoved(const tw::TouchSet& touches, tw::TouchEvent*) {
    if (!read_touch(touches)) return;
    look_at_finger();
    // States without a case, such as a docked machine or a bone being set, ignore the finger on
    // purpose.
    switch (tool_state) {
        case kMachineDrag: drag_machine(); break;
        case kPlucker: use_plucker(); break;
        case kBoneSetter: use_bone_setter(); break;
        case kBandage: use_bandage(); break;
        default: break;
    }
    logTouchPoint(touch_point);
}

void Phase3_View::xtTouchesEnded(const tw::TouchSet& touches, tw::TouchEvent*) {
    if (!read_touch(touches)) return;
    face_back_on_release();
    switch (tool_state) {
        case kMachineDrag: release_machine(); break;
        case kPlucker:
            if (holding_piece == 1) {
                // Parked where the finger lifted, the piece still held.
                tool_state = kPluckerParked;
            } else {
                // With nothing in the jaws the plucker goes back to the panel, even if pieces are
                // left; pieces_picked remembers the ones already out.
                returning_tool = kPlucker - 1;
                button_completion();
            }
            break;
        case kBoneSetter:
        case kBandage:
            // tool_state still holds the tool number here, so 3 for the bandage becomes index 2.
            // It is read before button_completion is called.
            returning_tool = tool_state - 1;
            button_completion();
            break;
        default: break;
    }
    logTouchPoint(touch_point);
}

// A parked plucker and a setter working on its own are not drags, since neither follows the
// finger.
bool Phase3_View::xtHoldsDrag() const {
    return tool_state == kMachineDrag || (tool_state >= kPlucker && tool_state <= kBelt);
}
