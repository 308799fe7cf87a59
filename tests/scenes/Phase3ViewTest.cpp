// The x-ray and the bone repair on the simulated clock: what the scene lays out, the
// machine and the joystick, the fixed x-ray window, the four tasks in their order, the
// plaster chooser, the celebration and a return to the phase.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "treatment/Phase3_View.h"
#include "screens/SelectionView.h"
#include "kit/ZorImage.h"
#include "kit/ZorLayer.h"
#include "shell/DesignSpace.h"
#include "SceneFixture.h"
#include "engine/render/PixmanRenderer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/RenderTexture.h"

namespace scenes::test {
namespace {

using tw::TouchPhase;



// Layout positions are given on a 768 x 1024 page and the scene runs at 320 x 480, so the two axes
// shrink by different factors: about 0.417 across and 0.469 up. The page point 384, 512 becomes
// 160, 240.
float designX() { return 320.0f / 768; }
float designY() { return 480.0f / 1024; }
// One factor for pictures that must keep their proportions, about 0.443. The mask, the x-ray head
// and the cancel button are checked against it, while the belts and hints take the factor of the x
// axis for their x scale.
float mean() { return (designX() + designY()) / 2; }

// Where the finger goes for each task, in page units: the plucker's tip lands on a piece
// (the tip is 160 left of and 50 above the finger), the held piece on the plate target,
// the setter's tip on the first fracture, the bandage on its place.
constexpr tw::Point kOverPieces[3] = {{479, 434}, {484, 444}, {469, 447}};
// The held piece hangs 175 left of and 62 above the finger, so this finger position puts it at 463
// - 175 = 288 and 298 + 62 = 360, exactly on plate_target.
constexpr tw::Point kOverPlate{463, 298};
constexpr tw::Point kOverFracture{425, 320};
constexpr tw::Point kOverBandage{400, 500};
constexpr tw::Point kPanel{384, 150};
constexpr tw::Point kNext{648, 200};
constexpr tw::Point kPrev{120, 200};
// Three rows of four, left to right and top to bottom. The index starts at 0 while the picture
// names count from 1, so index 6 at 450, 505 is belt 7.
constexpr tw::Point kBelt[12] = {{190, 700}, {320, 700}, {450, 700}, {580, 700}, {190, 505}, {320, 505},
                                 {450, 505}, {580, 505}, {190, 315}, {320, 315}, {450, 315}, {580, 315}};
constexpr tw::Point kCancel{640, 840};

// Drives the scene through real touches and simulated time. Finger positions are page units, each
// touch helper runs one frame so that a check right after it sees the result, and take() empties
// the recorder, so the next take() reports only what happened in between.
class Phase3Test : public SceneTest {
protected:
    Phase3_View* open() {
        show(Phase3_View::scene());
        return shown<Phase3_View>();
    }
    void move(tw::Point p) {
        touch(TouchPhase::Moved, p.x, p.y);
        frames(1);
    }
    void began(tw::Point p) {
        touch(TouchPhase::Began, p.x, p.y);
        frames(1);
    }
    void ended(tw::Point p) {
        touch(TouchPhase::Ended, p.x, p.y);
        frames(1);
    }
    // Machine onto the patient, joystick, and the panel in: the phase ready for tools.
    Phase3_View* openXray() {
        // The waits follow the opening's own steps: 1.1 s lets the machine settle, the drag to
        // 450, 494 docks it, 1.0 s brings the joystick in to 50, 880, and 2.2 s covers both the
        // second until phase_start and the second in which the panel slides in. Flags a test needs
        // must be set before this call, since phase_start chooses what to show from them.
        Phase3_View* v = open();
        seconds(1.1);
        began({600, 476});
        move({450, 494});
        ended({450, 494});
        seconds(1.0);
        tap(50, 880);
        seconds(2.2);
        take();
        return v;
    }
    // Steps the panel forward `n` times (back for negative `n`), forgetting the clicks.
    void stepPanel(int n) {
        // The 0.3 s lets each step finish before the next tap. With n at 0 no tap is made, but the
        // recorder is still emptied.
        for (int i = 0; i < std::abs(n); ++i) {
            if (n > 0)
                tap(kNext.x, kNext.y);
            else
                tap(kPrev.x, kPrev.y);
            seconds(0.3);
        }
        take();
    }
    // The tool flown back and its reward given.
    void flyBack() { seconds(0.5); }
    // The scheduled xray_view serves as the sign that the x-ray is running: it is there from
    // phase_start until pad_in, and is never scheduled when no task is left to show.
    static bool scheduledView(Phase3_View* v) { return v->isScheduled(tw::scheduleSelector(&TreatmentView::xray_view)); }
    // One flag for each task in order: pieces, setting, bandage, plaster. 0 is still to do, 2 is
    // done but not yet rewarded, 5 is rewarded. A later task opens only when the one before it
    // stands at 5.
    static void setFlags(int a, int b, int c, int d) {
        button_enable3[0] = a, button_enable3[1] = b, button_enable3[2] = c, button_enable3[3] = d;
    }
    static std::vector<int> flags() { return {button_enable3, button_enable3 + 4}; }
    // Counts exact matches, for checks where other sounds may play around the one in question and
    // their order does not matter.
    static int countOf(const std::vector<std::string>& list, const std::string& s) {
        return static_cast<int>(std::count(list.begin(), list.end(), s));
    }
};

TEST_F(Phase3Test, CreationHidesTheXrayBringsTheMachineInAndKeepsTheChooserClosed) {
    tw::Director::instance().replaceScene(Phase3_View::scene());
    frames(1);
    Phase3_View* v = shown<Phase3_View>();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(shownName(), "Phase3_View");
    Recorded made = take();
    EXPECT_TRUE(made.effects.empty()) << "no voice line on creation";
    int hits = 0;
    // The ampersands on both sides make this match the whole value, so a longer name starting the
    // same way would not count. Exactly one such log line is expected for one showing of the
    // scene.
    for (auto& l : made.logs) hits += l.find("&cd=Phase3View&") != std::string::npos;
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(tw::HostBridge::instance().registrationCount(), 1u);

    EXPECT_EQ(v->patient_body->parent(), v->patient_layer);
    EXPECT_EQ(v->patient_face->parent(), v->patient_layer);
    EXPECT_AT(v->patient_layer, 0, 0);

    struct Inside {
        ZorImage* node;
        const char* picture;
        float x, y;
    };
    const Inside inside[] = {{v->xray_body, "phase3_X-Ray-Body-0.png", 389, 500},
                             {v->bone_pieces[0], "phase3_had_1-Part.png", 319, 484},
                             {v->bone_pieces[1], "phase3_had_2-part.png", 324, 494},
                             {v->bone_pieces[2], "phase3_had_3-Part.png", 309, 497},
                             {v->bone_breaks[0], "phase3_had_bre_1-Part.png", 315, 510},
                             {v->bone_breaks[1], "phase3_had_bre_2-Part.png", 305, 480},
                             {v->applied_bandage, "phase3_Bandage-Use-1.png", 315, 500},
                             {v->plaster_hand, "phase3_plaster_hand_1.png", 315, 500}};
    // The mask clears the frame under the window before anything seen through it.
    const auto& kids = v->children();
    // All these nodes share z-order 1, so their place among the children decides who draws first.
    // If the mask were not a child at all, find would return the end and every comparison below
    // would fail.
    const auto maskAt = std::find(kids.begin(), kids.end(), v->magnifier_mask);
    for (const Inside& n : inside) {
        SCOPED_TRACE(n.picture);
        EXPECT_FALSE(n.node->isVisible());
        EXPECT_EQ(n.node->zOrder(), 1);
        EXPECT_EQ(n.node->pictureName(), n.picture);
        EXPECT_AT(n.node, n.x, n.y);
        EXPECT_LT(maskAt, std::find(kids.begin(), kids.end(), n.node));
    }
    // Here each axis keeps its own factor, so the start scale is about 0.083 across and 0.094 up
    // rather than one mean value.
    EXPECT_NEAR(v->plaster_hand->scaleX(), 0.2f * designX(), kEps);
    EXPECT_NEAR(v->plaster_hand->scaleY(), 0.2f * designY(), kEps);
    EXPECT_FLOAT_EQ(v->plaster_hand->rotation(), 100);

    for (ZorImage* n : {v->magnifier_mask, v->xray_head}) {
        EXPECT_FALSE(n->isVisible());
        EXPECT_AT(n, 359, 240);
        EXPECT_EQ(n->anchorPoint(), (tw::Vec2{0.2f, 0}));
        EXPECT_NEAR(n->scaleX(), mean(), kEps);
    }
    EXPECT_EQ(v->magnifier_mask->zOrder(), 1);
    // With this blend the mask adds no colour of its own: what is already drawn is multiplied by
    // one minus the mask's alpha. Opaque mask pixels leave zero, alpha included, and transparent
    // ones leave the picture as it was.
    EXPECT_EQ(v->magnifier_mask->blendFunc(), (tw::BlendFunc{tw::gl::ZERO, tw::gl::ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(v->xray_head->zOrder(), 3);
    // The texture lies above the x-ray picture at 1 and below the head at 3. The picture can
    // therefore show only where the texture is transparent, and the head is drawn over both.
    EXPECT_EQ(v->view_texture->zOrder(), 2);
    EXPECT_FALSE(scheduledView(v)) << "the window is drawn only once the x-ray starts";

    EXPECT_EQ(v->plate_target->parent(), v) << "the drop target stays put while the plate moves";
    EXPECT_AT(v->plate_target, 288, 360);
    EXPECT_FALSE(v->plate_target->isVisible());
    EXPECT_EQ(v->plate_piece->parent(), v->hand_plate);
    EXPECT_FALSE(v->plate_piece->isVisible());
    EXPECT_EQ(v->held_piece->zOrder(), 6);
    EXPECT_AT(v->dock_point, 385, 494);
    EXPECT_FALSE(v->dock_point->isVisible());

    // The chooser is closed by a scale of 0, not by being invisible. The belts are its children
    // and shrink with it, so they keep their own full scale; the cancel button is scaled
    // separately.
    EXPECT_FLOAT_EQ(v->plaster_popup->scaleX(), 0);
    EXPECT_EQ(v->plaster_popup->zOrder(), 6);
    EXPECT_FLOAT_EQ(v->cancel_button->scaleX(), 0);
    EXPECT_AT(v->cancel_button, 640, 840);
    for (int j = 0; j < 12; ++j) {
        EXPECT_EQ(v->belt_thumbs[j]->parent(), v->plaster_popup);
        EXPECT_EQ(v->belt_thumbs[j]->pictureName(), "phase3_thu_pad_belt_" + std::to_string(j + 1) + ".png");
        EXPECT_AT(v->belt_thumbs[j], kBelt[j].x, kBelt[j].y);
    }

    EXPECT_EQ(v->top_bar_hidden, 1);
    EXPECT_FALSE(v->settings_button->isVisible());
    EXPECT_EQ(v->panel_prev->opacity(), 100);
    EXPECT_EQ(v->panel_buttons[0]->zOrder(), 5);
    EXPECT_EQ(v->hint_count, 5);
    EXPECT_EQ(v->pad_ticks[3]->parent(), v->pad_layer);
    // Four tasks, four ticks: the slot after the last one stays null, so code walking the ticks
    // must not assume that every slot is filled.
    EXPECT_EQ(v->pad_ticks[4], nullptr);

    // The machine settles in a second; its hint is up.
    seconds(1.05);
    EXPECT_AT(v->machine, 591, 476);
    EXPECT_NEAR(v->hints[0]->scaleX(), 0.7f * designX(), kEps);
    // Every 5 s a blink.
    seconds(5.0 - 1.05 - 1.0 / 60 - 0.05);
    EXPECT_EQ(v->face_state, 0);
    seconds(0.1);
    EXPECT_EQ(v->face_state, 2);
}

TEST_F(Phase3Test, TheMachineSpringsBackWhenLetGoDocksWhenOverThePatientAndTheJoystickStartsTheXray) {
    Phase3_View* v = open();
    seconds(1.1);
    take();

    // Grabbed and let go too early.
    began({600, 476});
    EXPECT_EQ(v->tool_state, 10);
    Recorded grab = take();
    // Guards the index below. The grab must first silence whatever is playing and only then start
    // its own two sounds, or it would cut them off as well.
    ASSERT_GE(grab.sounds.size(), 3u);
    EXPECT_EQ(grab.sounds[0].text("op"), "stop_all_effects");
    EXPECT_EQ(grab.effects, (std::vector<std::string>{"an x ray machine.mp3", "zoomer machine movement.mp3"}));
    EXPECT_EQ(v->loop_sound_on, 1);
    EXPECT_EQ(v->top_bar_hidden, 1) << "the bar waits for the opening to end";
    move({700, 600});
    EXPECT_AT(v->machine, 700, 600);
    // The machine ends at 400, 900, which is near the dock point 385, 494 across but far from it
    // in height, so it does not dock and the release sends it home.
    move({100, 900});
    EXPECT_AT(v->machine, 400, 900);  // never further left than 400
    ended({100, 900});
    EXPECT_EQ(v->tool_state, 0);
    EXPECT_EQ(v->loop_sound_on, 0);
    bool stopped = false;
    for (auto& s : take().sounds) stopped = stopped || s.text("op") == "stop_effect";
    EXPECT_TRUE(stopped);
    seconds(1.05);
    EXPECT_AT(v->machine, 591, 476);

    // Over the patient it docks.
    began({600, 476});
    // Docking happens during the move, not on release: the machine leaves the finger at 450, 494
    // and snaps to its own place at 405, 500, and the loop stops at once.
    move({450, 494});
    EXPECT_EQ(v->tool_state, 20);
    EXPECT_AT(v->machine, 405, 500);
    EXPECT_EQ(v->loop_sound_on, 0);
    ended({450, 494});
    EXPECT_EQ(v->tool_state, 20) << "letting go of a docked machine changes nothing";
    seconds(1.05);
    EXPECT_AT(v->machine, 405, 500);
    EXPECT_AT(v->starter_base, 130, 880);
    EXPECT_AT(v->joystick, 50, 880);
    EXPECT_FLOAT_EQ(v->hints[0]->scaleX(), 0);
    EXPECT_NEAR(v->hints[4]->scaleX(), 0.7f * designX(), kEps);
    take();

    tap(50, 880);
    EXPECT_EQ(v->tool_state, 21);
    EXPECT_EQ(take().effects, (std::vector<std::string>{"joystick press.mp3"}));
    // The joystick has already reached the base at 130, 880 while the x-ray is still hidden.
    // phase_start comes about a second after the press, so the next 0.45 s takes the clock just
    // past it.
    seconds(0.6);
    EXPECT_AT(v->joystick, 130, 880);
    EXPECT_FALSE(v->magnifier_mask->isVisible());
    seconds(0.45);
    // phase_start: the bar, the x-ray with what is still to do, the panel coming in.
    EXPECT_EQ(v->tool_state, 0);
    EXPECT_EQ(v->top_bar_hidden, 0);
    EXPECT_TRUE(v->settings_button->isVisible());
    // Put away means both hidden and scaled to 0. The touch at 405, 500 near the end of this test
    // checks that the machine can no longer be grabbed where it stood.
    for (ZorImage* n : {v->starter_base, v->joystick, v->machine}) {
        EXPECT_FALSE(n->isVisible());
        EXPECT_FLOAT_EQ(n->scaleX(), 0);
    }
    EXPECT_TRUE(scheduledView(v));
    // With all flags at 0 the pieces and the fractures are both on show, while the bandage and the
    // plaster wait for their tasks.
    for (ZorImage* n : {v->magnifier_mask, v->xray_head, v->xray_body, v->bone_pieces[0], v->bone_pieces[1],
                        v->bone_pieces[2], v->bone_breaks[0], v->bone_breaks[1]})
        EXPECT_TRUE(n->isVisible());
    EXPECT_FALSE(v->applied_bandage->isVisible());
    EXPECT_FALSE(v->plaster_hand->isVisible());
    seconds(1.05);
    EXPECT_AT(v->tool_tray, 384, 120);
    EXPECT_AT(v->panel_buttons[0], 384, 150);
    EXPECT_AT(v->panel_next, 648, 200);
    EXPECT_AT(v->panel_prev, 120, 200);

    // The machine is put away for good.
    began({405, 500});
    EXPECT_EQ(v->tool_state, 0);
    EXPECT_TRUE(take().effects.empty());
}

TEST_F(Phase3Test, TheXrayShowsThroughItsWindowOnlyWhileItRuns) {
    // alphaAt reads pixels of the texture, so this test needs a renderer that really draws them,
    // and it is set before the scene is opened.
    tw::Director::instance().setRenderer(std::make_unique<tw::PixmanRenderer>());
    setFlags(5, 5, 5, 0);  // only the plaster is left: the shortest way to the end
    Phase3_View* v = open();
    // A texture pixel at a page point (the texture covers the frame, 640 x 960).
    auto alphaAt = [&](float x, float y) {
        // Page y grows upwards and pixel rows grow downwards, hence 1024 - y. The point 420, 500
        // lands on column 350 and row 491; the alpha is the top byte of the pixel.
        const int px = static_cast<int>(x * 640 / 768), py = static_cast<int>((1024 - y) * 960 / 1024);
        return v->view_texture->pixelAt(px, py) >> 24;
    };
    // Whether the cut-out shows at a page point.
    auto cutAt = [&](float x, float y) { return v->cut_box().containsPoint({x * 320 / 768, y * 480 / 1024}); };
    frames(2);
    EXPECT_FALSE(cutAt(420, 500)) << "nothing of the texture before the x-ray: the plain scene shows";
    seconds(1.1);
    began({600, 476});
    move({450, 494});
    ended({450, 494});
    seconds(1.0);
    tap(50, 880);
    // From the very frame the x-ray starts in.
    for (int i = 0; i < 120 && v->tool_state != 0; ++i) frames(1);
    // The loop stops on the first frame in which tool_state is back at 0, so these checks see the
    // frame the x-ray begins in. Its limit of 120 frames, two seconds, keeps a scene that never
    // gets there from hanging the test.
    ASSERT_TRUE(scheduledView(v));
    EXPECT_FALSE(cutAt(100, 900)) << "outside the window the frame has the scene itself";
    ASSERT_TRUE(cutAt(420, 500));
    EXPECT_EQ(alphaAt(420, 500), 0u) << "inside the window: the hole";
    seconds(1.2);
    EXPECT_FALSE(cutAt(100, 900));
    EXPECT_EQ(alphaAt(420, 500), 0u);
    EXPECT_TRUE(v->applied_bandage->isVisible()) << "the earlier bandage is on the x-ray again";
    EXPECT_EQ(v->xray_body->pictureName(), "phase3_X-Ray-Body-2.png");
    EXPECT_FALSE(v->bone_breaks[0]->isVisible());
    EXPECT_FALSE(v->bone_pieces[0]->isVisible());
    const tw::Point head = v->xray_head->position();
    seconds(1.2);
    stepPanel(3);
    tap(kPanel.x, kPanel.y);
    seconds(1.1);
    tap(kBelt[0].x, kBelt[0].y);
    EXPECT_EQ(v->xray_head->position(), head) << "the window never moves";
    // The first part covers the tool's way back and the completion, the second the 3 s from there
    // to pad_in.
    seconds(0.5 + 3.0);
    // pad_in ended the view.
    EXPECT_FALSE(scheduledView(v));
    EXPECT_FALSE(cutAt(420, 500));
    EXPECT_TRUE(v->view_texture->confinedToNothing());
    for (ZorImage* n : {v->magnifier_mask, v->xray_head, v->xray_body, v->plaster_hand, v->applied_bandage})
        EXPECT_FALSE(n->isVisible());
}

TEST_F(Phase3Test, OneTripOfThePluckerTakesEveryPieceToThePlate) {
    Phase3_View* v = openXray();
    // A bare began, not a tap: the finger has to stay down for the whole trip, because lifting it
    // parks or returns the plucker.
    began(kPanel);
    EXPECT_EQ(v->tool_state, 1);
    EXPECT_EQ(take().effects, (std::vector<std::string>{"other button.mp3"}));
    EXPECT_FALSE(v->panel_buttons[0]->isVisible());
    EXPECT_EQ(v->top_bar_hidden, 1);

    move(kOverPieces[0]);
    // The finger at 479, 434 puts the tip at 319, 484, the exact place of the first piece.
    EXPECT_EQ(v->pieces_picked[0], 2);
    EXPECT_EQ(v->holding_piece, 1);
    EXPECT_FALSE(v->bone_pieces[0]->isVisible());
    // The pieces lie only 5 to 13 units apart, so the tip is close to the others too. The piece
    // already held is what keeps the next from being taken in the same move.
    EXPECT_TRUE(v->bone_pieces[1]->isVisible()) << "one piece at a time";
    EXPECT_TRUE(v->held_piece->isVisible());
    EXPECT_EQ(v->tools_in_hand[0]->pictureName(), "phase3_Pluckr--Use-2.png");
    EXPECT_EQ(take().effects, (std::vector<std::string>{"pick bone partical.mp3"}));
    EXPECT_AT(v->tip_bubble, kOverPieces[0].x - 160, kOverPieces[0].y + 50);
    // The held piece has its own offset from the finger, 15 further left and 12 higher than the
    // tip. The drop is aimed with this one, the picking with the tip's.
    EXPECT_AT(v->held_piece, kOverPieces[0].x - 175, kOverPieces[0].y + 62);
    seconds(1.05);
    EXPECT_AT(v->hand_plate, 184, 360);

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The first piece is already in the plucker from the checks above, so round 0 goes
        // straight to the plate.
        if (i > 0) {
            move(kOverPieces[i]);
            EXPECT_EQ(v->pieces_picked[i], 2);
            EXPECT_EQ(v->holding_piece, 1);
        }
        // In the later rounds the plate has hardly started to slide in when the piece arrives. The
        // drop still counts, because it is judged against plate_target, which does not move with
        // the plate.
        move(kOverPlate);
        EXPECT_EQ(v->holding_piece, 0);
        EXPECT_FALSE(v->held_piece->isVisible());
        EXPECT_TRUE(v->plate_piece->isVisible());
        EXPECT_EQ(v->tools_in_hand[0]->pictureName(), "phase3_Pluckr--Use-1.png");
        Recorded r = take();
        EXPECT_EQ(countOf(r.effects, "oa.mp3"), 1);
        EXPECT_EQ(countOf(r.effects, "putting thorn in plates.mp3"), 1);
        // Only the third drop ends the task and sends the plucker back. The wait below is long
        // enough for that flight, so the flag goes from 2 to 5 within it.
        EXPECT_EQ(v->tool_state, i < 2 ? 1 : 25) << "the plucker stays in the hand between pieces";
        seconds(1.05);
        EXPECT_AT(v->hand_plate, -484, 360);
    }
    EXPECT_EQ(button_enable3[0], 5);
    EXPECT_EQ(v->tool_state, 0);
    EXPECT_TRUE(v->panel_buttons[0]->isVisible());
    ASSERT_NE(v->star_particle, nullptr);
    EXPECT_AT(v->star_particle, 380, 158);
    EXPECT_EQ(countOf(take().effects, "Goggles Change.m4a"), 1);
}

TEST_F(Phase3Test, LiftingTheFingerWithAPieceParksThePluckerUntilItIsTouchedAgain) {
    Phase3_View* v = openXray();
    began(kPanel);
    // Starts with the second piece: the pieces can be taken in any order.
    move(kOverPieces[1]);
    ASSERT_EQ(v->holding_piece, 1);
    ended(kOverPieces[1]);
    EXPECT_EQ(v->tool_state, 27);
    seconds(1.0);
    EXPECT_AT(v->tools_in_hand[0], kOverPieces[1].x, kOverPieces[1].y);  // parked where the finger lifted
    EXPECT_TRUE(v->tools_in_hand[0]->isVisible());

    // Elsewhere nothing; on the plucker the drag goes on.
    tap(100, 600);
    EXPECT_EQ(v->tool_state, 27);
    // A touch a little off the parking point still lands on the plucker and takes state 27 back to
    // 1, with the piece still held.
    began({kOverPieces[1].x - 20, kOverPieces[1].y + 5});
    EXPECT_EQ(v->tool_state, 1);
    move(kOverPlate);
    EXPECT_EQ(v->holding_piece, 0);
    EXPECT_EQ(button_enable3[0], 0) << "two pieces still in the hand";
    // What the plucker holds decides what a lift does: with a piece it parks at 27, empty it goes
    // to 25 and flies back.
    ended(kOverPlate);
    EXPECT_EQ(v->tool_state, 25) << "an empty plucker goes back";
    flyBack();
    EXPECT_EQ(v->tool_state, 0);
    EXPECT_EQ(button_enable3[0], 0);
}

// Each tool tried before its turn follows the finger and goes back without effect.
TEST_F(Phase3Test, EveryToolTakenBeforeItsTurnDoesNothing) {
    struct Case {
        const char* name;
        int flags[4];
        int panel;  // panel index of the tool
        tw::Point over;
        // The sound the tool makes when it takes effect. A count of zero after the trip shows that
        // the tool did nothing.
        const char* ruleSound;
        int rewardedAfter;  // a task left at 2 gets its reward when its tool goes back; -1 none
    };
    // A flag at 2 does not open the next task, and it is rewarded only by its own tool going back:
    // the setter leaves the pieces at 2, while in the last case the plucker turns them to 5
    // without picking anything.
    const Case cases[] = {
        {"setter before the pieces", {0, 0, 0, 0}, 1, kOverFracture, "bone repair.mp3", -1},
        {"setter while the pieces wait for their reward", {2, 0, 0, 0}, 1, kOverFracture, "bone repair.mp3", -1},
        {"bandage before the setting", {5, 0, 0, 0}, 2, kOverBandage, "bone clip.mp3", -1},
        {"bandage before the pieces", {0, 0, 0, 0}, 2, kOverBandage, "bone clip.mp3", -1},
        {"plucker when the pieces are done", {5, 0, 0, 0}, 0, kOverPieces[0], "pick bone partical.mp3", -1},
        {"setter when the bone is set", {5, 5, 0, 0}, 1, kOverFracture, "bone repair.mp3", -1},
        {"plucker of pieces left unrewarded", {2, 0, 0, 0}, 0, kOverPieces[0], "pick bone partical.mp3", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flags live outside the scene and carry over from one case to the next, so each case
        // sets all four and opens a new scene.
        setFlags(c.flags[0], c.flags[1], c.flags[2], c.flags[3]);
        Phase3_View* v = openXray();
        stepPanel(c.panel);
        began(kPanel);
        EXPECT_EQ(v->tool_state, c.panel + 1);
        move(c.over);
        EXPECT_TRUE(v->tools_in_hand[c.panel]->isVisible());
        EXPECT_AT(v->tools_in_hand[c.panel], c.over.x, c.over.y);
        EXPECT_EQ(v->tool_state, c.panel + 1);
        ended(c.over);
        EXPECT_EQ(v->tool_state, 25);
        flyBack();
        EXPECT_EQ(v->tool_state, 0);
        Recorded r = take();
        EXPECT_EQ(countOf(r.effects, c.ruleSound), 0);
        EXPECT_EQ(countOf(r.effects, "Goggles Change.m4a"), c.rewardedAfter >= 0 ? 1 : 0);
        std::vector<int> want{c.flags[0], c.flags[1], c.flags[2], c.flags[3]};
        if (c.rewardedAfter >= 0) want[c.rewardedAfter] = 5;
        EXPECT_EQ(flags(), want);
        EXPECT_FALSE(v->applied_bandage->isVisible());
    }
    // The belt before the bandage: no chooser at all.
    setFlags(5, 5, 0, 0);
    Phase3_View* v = openXray();
    stepPanel(3);
    tap(kPanel.x, kPanel.y);
    seconds(1.1);
    // The belt button opens nothing while the bandage flag is below 5, so the state never reaches
    // 40 and there is no tool to fly back.
    EXPECT_EQ(v->tool_state, 0);
    EXPECT_FLOAT_EQ(v->plaster_popup->scaleX(), 0);
    EXPECT_EQ(countOf(take().effects, "plaster.mp3"), 0);
}

TEST_F(Phase3Test, TheBoneSetterSqueezesForASecondAndTheXrayShowsTheMendedHand) {
    setFlags(5, 0, 0, 0);
    Phase3_View* v = openXray();
    stepPanel(1);
    began(kPanel);
    EXPECT_NEAR(v->hints[2]->scaleX(), 0, kEps);
    move(kOverFracture);
    EXPECT_EQ(v->tool_state, 50);
    EXPECT_EQ(take().effects, (std::vector<std::string>{"other button.mp3", "bone repair.mp3"}));
    ZorImage* setter = v->tools_in_hand[1];
    // At the fracture the setter lets go of the finger and takes its fixed working place, which is
    // why the later moves and the lift have no effect on it.
    EXPECT_AT(setter, 429, 299);
    move({200, 200});
    EXPECT_AT(setter, 429, 299);  // the setter works on its own
    ended({200, 200});
    EXPECT_EQ(v->tool_state, 50) << "lifting the finger does not interrupt it";
    // Squeeze, open, squeeze: 0.3 s each.
    EXPECT_EQ(setter->pictureName(), "phase3_p2_Pluckr-2-Use-2.png");
    // The three touches since the squeeze began have used a frame each, 0.05 s in all. The checks
    // therefore fall at 0.35 s and 0.65 s, well inside the 0.3 s steps, and the last wait ends at
    // 1.03 s, just after plucker_end.
    seconds(0.3);
    EXPECT_EQ(setter->pictureName(), "phase3_p2_Pluckr-2-Use-1.png");
    seconds(0.3);
    EXPECT_EQ(setter->pictureName(), "phase3_p2_Pluckr-2-Use-2.png");
    EXPECT_TRUE(v->bone_breaks[0]->isVisible());
    seconds(0.38);
    // plucker_end, one second after the squeeze began.
    EXPECT_FALSE(v->bone_breaks[0]->isVisible());
    EXPECT_FALSE(v->bone_breaks[1]->isVisible());
    EXPECT_EQ(v->xray_body->pictureName(), "phase3_X-Ray-Body-2.png");
    EXPECT_EQ(button_enable3[1], 2);
    // The flag stands at 2 while the setter flies back and becomes 5 only on its arrival, together
    // with the reward sound.
    EXPECT_EQ(v->tool_state, 25);
    flyBack();
    EXPECT_EQ(button_enable3[1], 5);
    EXPECT_EQ(countOf(take().effects, "Goggles Change.m4a"), 1);
}

TEST_F(Phase3Test, TheBandageGoesOnOnceTheBoneIsSet) {
    setFlags(5, 5, 0, 0);
    Phase3_View* v = openXray();
    stepPanel(2);
    began(kPanel);
    move({600, 800});
    EXPECT_FALSE(v->applied_bandage->isVisible());
    move(kOverBandage);
    EXPECT_TRUE(v->applied_bandage->isVisible());
    // The bandage stays on the hand, so the tool disappears at once and the state is 25 before the
    // finger is lifted.
    EXPECT_FALSE(v->tools_in_hand[2]->isVisible());
    Recorded r = take();
    EXPECT_EQ(r.effects, (std::vector<std::string>{"other button.mp3", "feeling bit better.mp3", "bone clip.mp3"}));
    EXPECT_EQ(button_enable3[2], 2);
    EXPECT_EQ(v->tool_state, 25);
    ended(kOverBandage);
    flyBack();
    EXPECT_EQ(button_enable3[2], 5);
}

TEST_F(Phase3Test, TheChooserOpensCancelsAndTakesOneBeltThenOnlyLooks) {
    setFlags(5, 5, 5, 0);
    Phase3_View* v = openXray();
    stepPanel(3);
    // An arrow is dimmed to 100 at its end of the panel: the forward one here, the backward one at
    // the first tool when the scene opens.
    EXPECT_EQ(v->panel_next->opacity(), 100) << "the last tool";

    // Open and cancel.
    tap(kPanel.x, kPanel.y);
    EXPECT_EQ(v->tool_state, 40);
    // Unlike the other three tools, the belt button plays no "other button.mp3" when pressed; in
    // the chooser that sound belongs to cancel.
    EXPECT_EQ(take().effects, (std::vector<std::string>{"plaster.mp3", "plaster Pop Up menu.m4a"}));
    EXPECT_EQ(v->top_bar_hidden, 1);
    EXPECT_TRUE(v->panel_buttons[3]->isVisible()) << "the belt button stays in the panel";
    seconds(1.1);
    EXPECT_NEAR(v->plaster_popup->scaleX(), 1, kEps);
    EXPECT_NEAR(v->cancel_button->scaleX(), mean(), kEps);
    tap(kPanel.x - 200, kPanel.y);  // outside every belt
    EXPECT_EQ(v->tool_state, 40);
    tap(kCancel.x, kCancel.y);
    EXPECT_EQ(v->tool_state, 0);
    EXPECT_EQ(take().effects, (std::vector<std::string>{"other button.mp3"}));
    EXPECT_EQ(v->top_bar_hidden, 0);
    seconds(1.1);
    EXPECT_NEAR(v->plaster_popup->scaleX(), 0, kEps);
    EXPECT_EQ(button_enable3[3], 0);

    // Open again and choose belt 7 (index 6).
    tap(kPanel.x, kPanel.y);
    seconds(1.1);
    take();
    tap(kBelt[6].x, kBelt[6].y);
    EXPECT_EQ(take().effects, (std::vector<std::string>{"plaster Pop Up menu.m4a"}));
    EXPECT_TRUE(v->plaster_hand->isVisible());
    EXPECT_EQ(v->plaster_hand->pictureName(), "phase3_plaster_hand_7.png");
    EXPECT_EQ(button_enable3[3], 2);
    EXPECT_EQ(v->tool_state, 25);
    seconds(0.5);
    EXPECT_EQ(button_enable3[3], 5);
    seconds(1.0);
    // The chosen belt is scaled to 0 by itself, apart from the chooser closing around it, so it
    // will be missing when the chooser opens again.
    EXPECT_FLOAT_EQ(v->belt_thumbs[6]->scaleX(), 0) << "the chosen belt has left the chooser";
    EXPECT_NEAR(v->belt_thumbs[5]->scaleX(), designX(), kEps);
    EXPECT_NEAR(v->plaster_popup->scaleX(), 0, kEps);
    // Enough for the whole ending: 3 s to pad_in and 2 s more until set_move puts tool_state back
    // to 0. Until then it stays at 100.
    seconds(6.0);  // the celebration passes
    ASSERT_EQ(v->tool_state, 0);
    take();

    // After the plaster the chooser still opens, silently, and its belts only look.
    tap(kPanel.x, kPanel.y);
    EXPECT_EQ(v->tool_state, 40);
    EXPECT_TRUE(take().effects.empty());
    seconds(1.1);
    // With the plaster flag at 5 a belt neither changes the hand nor closes the chooser, so cancel
    // is the only way out.
    tap(kBelt[0].x, kBelt[0].y);
    EXPECT_EQ(v->tool_state, 40);
    EXPECT_TRUE(take().effects.empty());
    EXPECT_NEAR(v->belt_thumbs[0]->scaleX(), designX(), kEps);
    tap(kCancel.x, kCancel.y);
    EXPECT_EQ(v->tool_state, 0);
    seconds(1.1);
    EXPECT_EQ(flags(), (std::vector<int>{5, 5, 5, 5}));
}

TEST_F(Phase3Test, APlasterLeftUnrewardedIsRewardedWhenTheChooserClosesAndThePhaseCompletes) {
    setFlags(5, 5, 5, 2);
    Phase3_View* v = openXray();
    EXPECT_FALSE(scheduledView(v)) << "nothing is left to see";
    stepPanel(3);
    tap(kPanel.x, kPanel.y);
    seconds(1.1);
    EXPECT_EQ(v->tool_state, 40);
    EXPECT_TRUE(take().effects.empty());
    tap(kCancel.x, kCancel.y);
    // Cancel normally goes straight to 0. With the plaster still at 2 it goes through 25 instead,
    // so that the reward is given, and as the other three flags are 5 the phase completes.
    EXPECT_EQ(v->tool_state, 25);
    flyBack();
    EXPECT_EQ(flags(), (std::vector<int>{5, 5, 5, 5}));
    EXPECT_EQ(v->tool_state, 100);
    EXPECT_EQ(countOf(take().effects, "you doing a great job.mp3"), 1);
}

TEST_F(Phase3Test, TheLastTaskCelebratesThePadPassesAndTheSceneReturnsToThePlainPatient) {
    setFlags(5, 5, 5, 0);
    Phase3_View* v = openXray();
    stepPanel(3);
    tap(kPanel.x, kPanel.y);
    seconds(1.1);
    tap(kBelt[11].x, kBelt[11].y);
    take();
    seconds(0.45);
    // button_end: the reward, then the completion.
    EXPECT_EQ(v->tool_state, 100);
    Recorded r = take();
    EXPECT_EQ(r.effects, (std::vector<std::string>{"Goggles Change.m4a", "Goggles Change.m4a", "you doing a great job.mp3"}));
    EXPECT_EQ(v->menu_state, 1) << "the menu opens by itself";
    tw::ParticleSystem* confetti = nullptr;
    // The confetti is recognised by being a particle system among the scene's children other than
    // the reward's star, which is of the same type.
    for (tw::Node* c : v->children())
        if (auto* p = dynamic_cast<tw::ParticleSystem*>(c); p && p != v->star_particle) confetti = p;
    ASSERT_NE(confetti, nullptr);
    EXPECT_AT(confetti, 384, 512);
    EXPECT_EQ(confetti->zOrder(), 10);

    seconds(2.9);
    EXPECT_TRUE(scheduledView(v)) << "pad_in comes 3 s after";
    EXPECT_TRUE(v->plaster_hand->isVisible());
    seconds(0.15);
    EXPECT_FALSE(scheduledView(v));
    EXPECT_FALSE(v->plaster_hand->isVisible());
    EXPECT_FALSE(v->magnifier_mask->isVisible());
    // In for a second, and out from the next (the wait and the entry run side by side).
    seconds(0.9);
    // The pad reaches 0 only for a moment before it leaves again, so the check allows 20 page
    // units either way.
    EXPECT_NEAR(v->pad_layer->position().x, 0, at(20, 0).x);
    EXPECT_EQ(v->tool_state, 100);
    seconds(1.15);
    // set_move, 2 s after pad_in.
    EXPECT_EQ(v->tool_state, 0);
    EXPECT_EQ(v->top_bar_hidden, 0);
    EXPECT_TRUE(v->settings_button->isVisible());
    seconds(1.1);
    EXPECT_AT(v->pad_layer, -1000, 0);

    // Tools still come and go, and nothing is celebrated again.
    stepPanel(-3);
    began(kPanel);
    EXPECT_EQ(v->tool_state, 1);
    move(kOverPieces[0]);
    ended(kOverPieces[0]);
    flyBack();
    EXPECT_EQ(countOf(take().effects, "you doing a great job.mp3"), 0);
    EXPECT_EQ(v->tool_state, 0);
}

// The machine and the joystick still have to be worked to get the panel. Only the x-ray itself is
// left out, because every flag is already 5.
TEST_F(Phase3Test, AReturnWithEverythingDoneNeverStartsTheXray) {
    setFlags(5, 5, 5, 5);
    Phase3_View* v = openXray();
    EXPECT_EQ(v->tool_state, 0);
    EXPECT_EQ(v->top_bar_hidden, 0);
    EXPECT_FALSE(scheduledView(v));
    for (ZorImage* n : {v->magnifier_mask, v->xray_head, v->xray_body, v->applied_bandage, v->plaster_hand})
        EXPECT_FALSE(n->isVisible());
    EXPECT_AT(v->tool_tray, 384, 120);
    // The put-away machine is not grabbed again at its last place.
    tap(405, 500);
    EXPECT_EQ(v->tool_state, 0);
    EXPECT_EQ(v->loop_sound_on, 0);
}

TEST_F(Phase3Test, LeavingWhileTheMachineIsDraggedStopsItsLoop) {
    Phase3_View* v = open();
    seconds(1.1);
    began({600, 476});
    ASSERT_EQ(v->loop_sound_on, 1);
    // The id of this very loop, read while the scene is still up. Emptying the recorder next makes
    // sure that only sounds from leaving the scene are searched.
    const int id = v->loop_sound_id;
    take();
    backKey();
    frames(2);
    EXPECT_EQ(shownName(), "SelectionView");
    bool stopped = false;
    for (auto& s : take().sounds) {
        const tw::EventValue* sid = s.field("id");
        // The id must be present and hold an integer before it is read, since std::get throws on
        // any other type. Comparing it shows that the dragged machine's own loop was stopped and
        // not some other effect.
        stopped = stopped || (s.text("op") == "stop_effect" && sid && std::holds_alternative<int64_t>(*sid) &&
                              std::get<int64_t>(*sid) == id);
    }
    EXPECT_TRUE(stopped);
}

}  // namespace
}  // namespace scenes::test
