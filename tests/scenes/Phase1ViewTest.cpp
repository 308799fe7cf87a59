// Wound care on the simulated clock: how the scene is laid out, the opening machine, the
// glass and what is seen through it, the tool panel, each tool's rules and counters, the
// rewards and the completion, and what a later visit shows.
#include <cmath>
#include <cstdlib>
#include <variant>

#include "kit/ZorImage.h"
#include "kit/ZorLayer.h"
#include "screens/Phase_Select.h"
#include "screens/SelectionView.h"
#include "treatment/Phase1_View.h"
#include "SceneFixture.h"
#include "engine/render/PixmanRenderer.h"
#include "engine/render/RenderTarget.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/RenderTexture.h"

namespace scenes::test {
namespace {

using tw::TouchPhase;



// Reads a field as a bool. A missing field or one of another type counts as false.
bool evFlag(const tw::Event& e, const char* name) {
    const tw::EventValue* v = e.field(name);
    return v && std::holds_alternative<bool>(*v) && std::get<bool>(*v);
}
// Reads a field as an integer. A missing or differently typed field gives -1, which cannot equal a
// sound id widened from unsigned.
int64_t evInt(const tw::Event& e, const char* name) {
    const tw::EventValue* v = e.field(name);
    return v && std::holds_alternative<int64_t>(*v) ? std::get<int64_t>(*v) : -1;
}

// Layout points run over a 768 x 1024 page and window points over 320 x 480, so the two axes
// shrink differently: 0.4167 across and 0.46875 down. Pieces that must keep their proportions use
// the mean, about 0.4427, on both axes.
float sx() { return 320.0f / 768; }
float sy() { return 480.0f / 1024; }
float mean() { return (sx() + sy()) / 2; }

// Helpers that play the scene as a finger would, with coordinates in layout points. view_ points
// at the view opened last; showing another scene makes it stale, so a test that reopens the scene
// takes the pointer again from open or openGlass.
class Phase1Test : public SceneTest {
protected:
    Phase1_View* open() {
        show(Phase1_View::scene());
        view_ = shown<Phase1_View>();
        return view_;
    }
    // The machine dragged onto its dock and the joystick pressed: the glass is open.
    Phase1_View* openGlass() {
        open();
        // The machine needs this long to slide in to (784, 512), where the drag below picks it up.
        seconds(3.5);
        drag(784, 512, 600, 505);
        // Time for the starter and its joystick to come in. The joystick must stand at (50, 880)
        // before the tap.
        seconds(1.2);
        tap(50, 880);
        // Covers both the joystick's push, after about half a second, and the panel sliding up in
        // the second or so that follows.
        seconds(1.6);
        // Empties the recorder, so a test sees only what it causes itself once the glass is open.
        take();
        return view_;
    }
    // Began, one moved event per point, ended at the last (layout points).
    void drag(float x0, float y0, float x1, float y1) {
        touch(TouchPhase::Began, x0, y0);
        // Each touch gets a frame of its own, so that whatever the scene does per frame has run
        // before the next touch.
        frames(1);
        touch(TouchPhase::Moved, x1, y1);
        frames(1);
        touch(TouchPhase::Ended, x1, y1);
        frames(1);
    }
    // A window point as a layout point.
    static tw::Vec2 layout(tw::Vec2 p) { return {p.x * 768 / 320, p.y * 1024 / 480}; }
    // Where a node's position is on the screen, in layout points.
    static tw::Vec2 screenOf(const tw::Node* n) { return layout(n->parent()->convertToWorldSpace(n->position())); }
    // Moves the finger without stepping a frame, so several moves can fall within one frame.
    void move(tw::Vec2 layoutPoint) { touch(TouchPhase::Moved, layoutPoint.x, layoutPoint.y); }
    // Drags the glass so that the magnified `wound` comes under the middle of the hole.
    void glassOver(const tw::Node* wound) {
        // The wound has to be a direct child of the zoom layer, since its position is read as
        // layer coordinates.
        const tw::Vec2 glass = layout(view_->magnifier_glass->position());
        const tw::Vec2 w = wound->position();
        const tw::Vec2 z{w.x * 768 / 320, w.y * 1024 / 480};  // layout units inside the zoom layer
        // The layer moves by -0.6 times the finger's distance from (384, 562), and the hole's
        // middle is 120 above the glass's position. Setting the wound's place on screen equal to
        // the hole's middle and solving for the finger gives this. For the dirt at (309, 298) the
        // finger goes to (337.125, 322): the layer shifts by (28.125, 144), which brings the dirt
        // to (337.125, 442), exactly 120 above the glass. It holds while the finger's y is within
        // the glass's limits of 150 and 950.
        const tw::Vec2 g{(z.x + 0.6f * 384) / 1.6f, (z.y + 0.6f * 562 - 120) / 1.6f};
        // Takes hold 150 above the glass's position, inside the lens. That offset is not kept: on
        // the first move the glass goes to the finger itself.
        drag(glass.x, glass.y + 150, g.x, g.y);
        frames(1);
    }
    // Takes the tool shown on the panel (the touch stays down).
    void takeShownTool() {
        // (384, 150) is where the panel puts the button it is showing, whichever tool that is.
        touch(TouchPhase::Began, 384, 150);
        frames(1);
    }
    void lift() {
        // The finger ends at the panel wherever it was last; callers use this to let go of a tool,
        // or to raise a finger whose tool has already left it.
        touch(TouchPhase::Ended, 384, 150);
        frames(1);
    }
    void stepPanelTo(int index) {
        // Steps forward only, and index must be 0 to 4: the next arrow does nothing at 4, so a
        // larger index would never be reached. The six frames outlast the switch, during which
        // tool_state is 500.
        while (view_->panel_index < index) {
            tap(648, 200);
            frames(6);
        }
    }
    Phase1_View* view_ = nullptr;
};

// --- creation ----------------------------------------------------------------------

TEST_F(Phase1Test, CreationLaysOutEveryPieceAtItsPlaceScaleAndDepth) {
    // Set before the scene is built, because the patient's pictures are chosen by this number: 2
    // gives the char2_ files expected below.
    all_character = 2;
    Recorded made;
    show(Phase1_View::scene(), true);
    view_ = shown<Phase1_View>();
    made = take();
    ASSERT_NE(view_, nullptr);
    Phase1_View* v = view_;
    EXPECT_EQ(shownName(), "Phase1_View");
    EXPECT_EQ(v->character, 2);

    // The expected x and y are layout points in the node's own parent, so pieces inside the
    // magnified layer are listed by their place in that layer, not on the screen. Scale 0 marks
    // pieces that exist from the start but have yet to grow.
    struct Piece {
        const char* what;
        const tw::Node* node;
        const char* picture;
        float x, y;
        int z;
        float scaleX, scaleY;
    };
    const Piece pieces[] = {
        {"road_a", v->road_a, "general_road.png", 384, 990, 0, sx(), sy()},
        {"background", v->background, "general_background.png", 384, 512, 0, sx(), sy()},
        {"background_zoom", v->background_zoom, "general_background.png", 384, 512, 1, sx(), sy()},
        {"zoom_bad_picture", v->zoom_bad_picture, "general_Zoom-Bad.png", 384, 475, 1, 0.8f * sx(), 0.8f * sy()},
        {"bad_picture", v->bad_picture, "general_bad.png", 384, 475, 0, sx(), sy()},
        {"patient_body", v->patient_body, "char2_body.png", 389, 350, 0, sx(), sy()},
        {"patient_face", v->patient_face, "char2_small_1.png", 395, 740, 0, sx(), sy()},
        {"zoom_body", v->zoom_body, "char2_Body-Big-Size-Characters--2.png", 389, 175, 0, sx(), sy()},
        {"zoom_face", v->zoom_face, "char2_big_1.png", 395, 870, 0, sx(), sy()},
        {"thorn 0", v->thorn_wounds[0], "phase1_Pluckr-Injury-1.png", 405, 261, 0, 1.5f * sx(), 1.5f * sy()},
        {"cut 1", v->bandage_wounds[1], "phase1_Bandage-Injury-2.png", 553, 507, 0, sx(), sy()},
        {"dirt", v->dirt_wound, "phase1_Cotton-Injury-3.png", 309, 298, 0, sx(), sy()},
        {"sore 2", v->cream_wounds[2], "phase1_Tube-Injury-3.png", 208, 445, 0, sx(), sy()},
        {"blob 0", v->cream_blobs[0], "phase1_Tube-Cream-Use.png", 308, 10, 0, 0, 0},
        {"bump", v->bump_wound, "phase1_Ive-Injury.png", 238, 567, 0, sx(), sy()},
        {"tip_bubble", v->tip_bubble, "bg_small-bubble.png", -384, 875, 16, mean(), mean()},
        {"held_thorn", v->held_thorn, "phase1_Pluckr-Injury-up_1.png", -384, 875, 16, 1.5f * mean(), 1.5f * mean()},
        {"dark_surround", v->dark_surround, "general_Black-Part-1.png", 384, 512, 0, sx(), sy()},
        {"hint 6", v->hints[6], "phase2_Zoom-View-Hint_main.png", 620, 920, 4, 0, 0},
        {"look down", v->look_regions[1], "move_1.png", 384, 350, 0, sx(), sy()},
        {"starter_base", v->starter_base, "phase1_starter1.png", -384, 875, 4, sx(), sy()},
        {"joystick", v->joystick, "phase1_starter2.png", -384, 875, 4, mean(), mean()},
        {"tool_tray", v->tool_tray, "phase1_Plate.png", 384, -500, 4, sx(), sy()},
        {"hand_plate", v->hand_plate, "general_Hand-Plate.png", -484, 360, 4, sx(), sy()},
        {"panel 4", v->panel_buttons[4], "phase1_Ice-Button.png", 384, -500, 4, sx(), sy()},
        {"panel_next", v->panel_next, "next.png", 868, 200, 4, mean(), mean()},
        {"panel_prev", v->panel_prev, "privios.png", -100, 200, 4, mean(), mean()},
        {"tube", v->tools_in_hand[3], "phase1_Tube-Use.png", 384, -500, 4, sx(), sy()},
        {"magnifier_mask", v->magnifier_mask, "general_Magnify-Glass-Mask.png", 1384, 432, 1, mean(), mean()},
        {"magnifier_glass", v->magnifier_glass, "general_Magnify-Glass.png", 1384, 312, 3, mean(), mean()},
        {"settings_button", v->settings_button, "setting.png", 120, 920, 5, mean(), mean()},
        {"menu_button", v->menu_button, "menu.png", 120, 920, 5, 0, 0},
        {"sound_button", v->sound_button, "sound-on.png", 120, 920, 5, 0, 0},
        {"next_button", v->next_button, "next.png", 690, 920, 5, mean(), mean()},
        {"previous_button", v->previous_button, "privios.png", 120, 800, 5, mean(), mean()},
    };
    for (const Piece& p : pieces) {
        SCOPED_TRACE(p.what);
        ASSERT_NE(p.node, nullptr);
        // The cast is unchecked, so a node may be listed in the table only if it is a sprite.
        EXPECT_EQ(static_cast<const tw::Sprite*>(p.node)->pictureName(), p.picture);
        EXPECT_AT(p.node, p.x, p.y);
        EXPECT_EQ(p.node->zOrder(), p.z);
        EXPECT_NEAR(p.node->scaleX(), p.scaleX, kEps);
        EXPECT_NEAR(p.node->scaleY(), p.scaleY, kEps);
    }
    // One window width apart, 320 points, so that the second piece continues where the first ends.
    EXPECT_NEAR(v->road_b->position().x - v->road_a->position().x, 320.0f, kEps);
    EXPECT_EQ(v->hint_count, 7);
    EXPECT_EQ(v->pad_layer->zOrder(), 16);
    EXPECT_AT(v->pad_layer, 1000, 0);
    EXPECT_EQ(v->view_texture->zOrder(), 2);
    EXPECT_EQ(v->view_texture->sizeInPoints(), (tw::Size{320, 480}));
    // With this blend the mask adds no colour and multiplies what is already there by one minus
    // its own alpha. Where the mask is opaque the texture is emptied, and where it is half
    // transparent half remains, which makes the hole and its soft edge.
    EXPECT_EQ(v->magnifier_mask->blendFunc(), (tw::BlendFunc{tw::gl::ZERO, tw::gl::ONE_MINUS_SRC_ALPHA}));
    // Ordinary alpha blending at z 2: where the mask has emptied the texture, the magnified pieces
    // at z 1 show through, and the glass's frame at z 3 lies over both.
    EXPECT_EQ(v->view_texture->sprite()->blendFunc(), (tw::BlendFunc{tw::gl::SRC_ALPHA, tw::gl::ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(v->thorn_wounds[0]->anchorPoint(), (tw::Vec2{1, 0.5f}));
    EXPECT_EQ(v->tools_in_hand[0]->anchorPoint(), (tw::Vec2{0.9f, 0}));
    // The glass is placed by the middle of its bottom edge, which is why the mask, centred on the
    // lens, is always expected 120 higher.
    EXPECT_EQ(v->magnifier_glass->anchorPoint(), (tw::Vec2{0.5f, 0}));
    // Starts clear and gains opacity as the dirt loses it, so the cotton appears to take the dirt
    // up.
    EXPECT_EQ(v->cotton_dirt->opacity(), 0);
    EXPECT_EQ(v->share_button->opacity(), 0);
    EXPECT_EQ(v->next_button->opacity(), 0);

    // Hidden until they are needed; the top bar until the opening ends.
    for (const tw::Node* n : {static_cast<const tw::Node*>(v->magnifier_mask), static_cast<const tw::Node*>(v->magnifier_glass),
                              static_cast<const tw::Node*>(v->applied_bandages[0]), static_cast<const tw::Node*>(v->tip_bubble),
                              static_cast<const tw::Node*>(v->plate_thorn), static_cast<const tw::Node*>(v->settings_button),
                              static_cast<const tw::Node*>(v->tools_in_hand[2])})
        EXPECT_FALSE(n->isVisible());
    EXPECT_EQ(v->top_bar_hidden, 1);
    EXPECT_EQ(v->menu_state, 0);
    EXPECT_EQ(v->tool_state, 0);

    // The magnified layer starts where a finger at (389, 275) would have put it.
    EXPECT_AT(v->zoom_layer, -3, 172.2f);
    // 1084 is beyond the page's right edge at 768: the machine waits off screen before it slides
    // in.
    EXPECT_AT(v->machine, 1084, 515);

    EXPECT_TRUE(contains(made.effects, "hey doctor i am feeling ill.mp3"));
    EXPECT_EQ(made.hostCalls, (std::vector<std::string>{"mainScreenFalse"}));
    EXPECT_EQ(tw::HostBridge::instance().registrationCount(), 1u);
    bool hit = false;
    for (auto& l : made.logs) hit = hit || l.find("cd=Phase1View") != std::string::npos;
    EXPECT_TRUE(hit) << "the analytics hit names the screen";
}

TEST_F(Phase1Test, ThornWigglesWaitTwoToFourSecondsDrawnFromTheGamesSequence) {
    // The expected delays are drawn first, then the generator is seeded again so the scene draws
    // the same numbers. lrand48 is never negative, so 2 plus a remainder of 0 to 2 lies between 2
    // and 4. This holds only while the three delays are the scene's first draws, in thorn order.
    srand48(1234);
    long expected[3];
    for (long& e : expected) e = 2 + lrand48() % 3;
    srand48(1234);
    Phase1_View* v = open();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(v->thorn_delays[i], expected[i]);
    // The thorn holds still through its delay, then turns -10 degrees and back.
    const float d = static_cast<float>(v->thorn_delays[0]);
    // For a delay of 3 s the samples fall at 2.9, 3.05 and 3.25 s: before the turn, during it and
    // after it.
    seconds(d - 0.1);
    EXPECT_NEAR(v->thorn_wounds[0]->rotation(), 0, kEps);
    seconds(0.15);
    EXPECT_LT(v->thorn_wounds[0]->rotation(), -1);
    seconds(0.2);
    EXPECT_NEAR(v->thorn_wounds[0]->rotation(), 0, kEps);
}

TEST_F(Phase1Test, TheRoadKeepsItsPiecesOneScreenApartWhileItScrolls) {
    Phase1_View* v = open();
    float lowest = 1e9;
    // Eight seconds at 60 frames a second, checked after every frame so that the frame of a wrap
    // is seen too.
    for (int i = 0; i < 60 * 8; ++i) {
        frames(1);
        lowest = std::min(lowest, std::min(v->road_a->position().x, v->road_b->position().x));
        // The distance is taken without sign, because once a piece has wrapped the two have
        // changed places.
        EXPECT_NEAR(std::fabs(v->road_b->position().x - v->road_a->position().x), 320.0f, 0.5f);
    }
    // A piece centred at -384 is just off the left edge. The 6 extra layout points, 2.5 in the
    // window, allow for the last step before it wraps: the limit is -162.5.
    EXPECT_GT(lowest, at(-384 - 6, 0).x) << "a piece wraps as soon as it passes its limit";
}

// --- patient -----------------------------------------------------------------------

TEST_F(Phase1Test, ThePatientBlinksEveryFourSecondsOnlyWhileNoToolIsInUse) {
    Phase1_View* v = open();
    // The two waits put the checks at 3.9 s and 4.05 s, on either side of the blink at 4 s.
    seconds(3.9);
    EXPECT_EQ(v->face_state, 0);
    seconds(0.15);
    EXPECT_EQ(v->face_state, 2);
    EXPECT_GT(v->patient_face->numberOfRunningActions(), 0u);
    EXPECT_GT(v->zoom_face->numberOfRunningActions(), 0u) << "the magnified face blinks with it";
    // The blink is over by 4.6 s, and face_state is 0 again before the faces' pictures are
    // checked.
    seconds(0.55);
    EXPECT_EQ(v->face_state, 0);
    EXPECT_EQ(v->patient_face->pictureName(), "char1_blk_1.png");
    EXPECT_EQ(v->zoom_face->pictureName(), "char1_zblk_4.png") << "the magnified face keeps its last frame";

    v->tool_state = 3;
    seconds(4);
    EXPECT_EQ(v->face_state, 0) << "no blink with a tool in hand";
}

TEST_F(Phase1Test, TheFaceFollowsTheFingerUnlessTheGlassCoversIt) {
    Phase1_View* v = openGlass();
    // A point in none of the look regions. The last case returns to it to show that the face looks
    // straight ahead again while the finger is still down and face_state still 1.
    touch(TouchPhase::Began, 700, 100);
    frames(1);
    struct Case {
        float x, y;
        const char* frame;
    };
    const Case cases[] = {{384, 950, "char1_lka_2.png"},
                          {384, 350, "char1_lka_4.png"},
                          {84, 612, "char1_lka_1.png"},
                          {684, 612, "char1_lka_3.png"},
                          {700, 100, "char1_blk_1.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        touch(TouchPhase::Moved, c.x, c.y);
        // No frame is stepped in between: the move itself has to change the picture.
        EXPECT_EQ(v->patient_face->pictureName(), c.frame);
        EXPECT_EQ(v->face_state, 1);
    }
    touch(TouchPhase::Ended, 700, 100);
    EXPECT_EQ(v->face_state, 0);

    // The glass over the face: it no longer turns.
    v->magnifier_mask->setPosition(v->patient_face->position());
    touch(TouchPhase::Began, 700, 100);
    frames(1);
    touch(TouchPhase::Moved, 384, 950);
    EXPECT_EQ(v->patient_face->pictureName(), "char1_blk_1.png");
    EXPECT_EQ(v->face_state, 0);
}

// --- top bar -----------------------------------------------------------------------

TEST_F(Phase1Test, TheMenuOpensAndClosesAndOnlyItsOpenButtonsReact) {
    Phase1_View* v = openGlass();
    EXPECT_EQ(v->top_bar_hidden, 0);
    EXPECT_TRUE(v->settings_button->isVisible());

    // Closed: the menu and sound buttons sit under the settings button at scale 0.
    tap(120, 920);
    // menu_state is 2 while the menu opens, 1 when open, -2 while it closes and 0 when closed.
    EXPECT_EQ(v->menu_state, 2);
    EXPECT_EQ(take().effects, (std::vector<std::string>{"setting button.mp3"}));
    seconds(0.6);
    EXPECT_EQ(v->menu_state, 1);
    // The open menu hangs below the settings button at steps of 120: 800, 680 and 560. The
    // previous button stands at 800 while the menu is closed, so it has to slide down to make
    // room.
    EXPECT_AT(v->menu_button, 120, 800);
    EXPECT_AT(v->sound_button, 120, 680);
    EXPECT_AT(v->previous_button, 120, 560);
    EXPECT_NEAR(v->menu_button->scaleX(), mean(), kEps);

    // Sound off and on again.
    tap(120, 680);
    EXPECT_EQ(all_sound, 0);
    EXPECT_EQ(v->sound_button->pictureName(), "sound-off.png");
    EXPECT_FLOAT_EQ(audio_->effectsVolume(), 0);
    seconds(0.5);
    tap(120, 680);
    EXPECT_EQ(all_sound, 1);
    EXPECT_FLOAT_EQ(audio_->effectsVolume(), 1.0f);
    // Turning the sound back on sets the volumes to fixed values, 1 for effects and 0.5 for music.
    EXPECT_FLOAT_EQ(audio_->musicVolume(), 0.5f);
    seconds(0.5);

    tap(120, 920);
    EXPECT_EQ(v->menu_state, -2);
    seconds(0.6);
    EXPECT_EQ(v->menu_state, 0);
    EXPECT_AT(v->menu_button, 120, 920);
    EXPECT_AT(v->previous_button, 120, 800);
    take();

    // Closed again: the sound button's place does nothing.
    tap(120, 680);
    // The tap landed where the sound button was while the menu was open. Neither a change of
    // all_sound nor a click may follow once the menu is closed.
    EXPECT_EQ(all_sound, 1);
    EXPECT_TRUE(take().effects.empty());
}

TEST_F(Phase1Test, PreviousAndMenuLeaveAfterFourTenthsWithoutTransition) {
    struct Case {
        bool openFirst;
        float x, y;
        const char* to;
    };
    // The same point (120, 800) appears twice on purpose: with the menu closed it is the previous
    // button, with the menu open it is the menu button, and the two lead to different screens.
    const Case cases[] = {{false, 120, 800, "Phase_Select"}, {true, 120, 560, "Phase_Select"}, {true, 120, 800, "SelectionView"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        Phase1_View* v = openGlass();
        if (c.openFirst) {
            tap(120, 920);
            seconds(0.7);
        }
        take();
        tap(c.x, c.y);
        // menu_state 50 marks that the scene is on its way out.
        EXPECT_EQ(v->menu_state, 50);
        Recorded r = take();
        EXPECT_EQ(r.effects, (std::vector<std::string>{"setting button.mp3"}));
        // The old sounds must be stopped before the click is played, or the stop would cut off the
        // click as well.
        EXPECT_EQ(r.sounds.front().text("op"), "stop_all_effects");
        // 0.4 s is 24 frames: after 22 the scene is still there, and three more take it past the
        // change. v is stale from then on, so only the shown scene is asked.
        frames(22);
        EXPECT_EQ(shownName(), "Phase1_View");
        frames(3);
        EXPECT_EQ(shownName(), c.to);
        EXPECT_EQ(transition(), nullptr);
    }
}

// --- leaving -----------------------------------------------------------------------

TEST_F(Phase1Test, TheBackKeyLeavesAtOnceAndTakesTheScenesLoopWithIt) {
    struct Case {
        const char* what;
        float x, y;  // where the finger goes down and stays
        const char* loop;
    };
    // One case for each thing in this scene that loops a sound while it is dragged. The finger is
    // never lifted, so the loop has to be ended by leaving.
    const Case cases[] = {{"machine", 784, 512, "zoomer machine movement.mp3"}, {"glass", 384, 500, "Zoom view Machine.mp3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.what) == "machine") {
            open();
            seconds(3.5);
        } else {
            openGlass();
        }
        take();
        touch(TouchPhase::Began, c.x, c.y);
        frames(1);
        ASSERT_EQ(view_->loop_sound_on, 1);
        // Kept now, because the view no longer exists when the stop is looked for.
        const unsigned id = static_cast<unsigned>(view_->loop_sound_id);
        Recorded started = take();
        ASSERT_EQ(started.effects, (std::vector<std::string>{c.loop}));
        EXPECT_TRUE(evFlag(started.sounds.back(), "loop"));
        backKey();
        frames(1);
        EXPECT_EQ(shownName(), "SelectionView");
        EXPECT_EQ(transition(), nullptr);
        Recorded r = take();
        EXPECT_TRUE(contains(r.logs, "Tested OK"));
        bool stopped = false;
        // The stop has to name the id of this very loop; a stop of some other effect does not
        // count.
        for (const tw::Event& e : r.sounds)
            stopped = stopped || (e.text("op") == "stop_effect" && evInt(e, "id") == static_cast<int64_t>(id));
        EXPECT_TRUE(stopped) << "the loop ends with the scene";
        // Checked on the audio side too, so a stop call that left the effect alive would still be
        // caught.
        for (auto live : audio_->liveEffects()) EXPECT_NE(live, id);
    }
}

// --- opening machine ---------------------------------------------------------------

TEST_F(Phase1Test, TheMachineDocksOnlyOverItsPointAndTheJoystickOpensTheTreatment) {
    Phase1_View* v = open();
    seconds(3.5);
    EXPECT_AT(v->machine, 784, 512);
    EXPECT_NEAR(v->hints[0]->scaleX(), 0.7f * sx(), kEps);

    // Dropped short of its dock, it stays where the finger left it; nothing else comes.
    take();
    touch(TouchPhase::Began, 784, 512);
    frames(1);
    // tool_state 350 means the machine is under the finger, and 351 further down means that it has
    // docked.
    EXPECT_EQ(v->tool_state, 350);
    touch(TouchPhase::Moved, 200, 900);  // x stops at 600
    // Only x has been limited, to 600; y follows the finger to 900.
    EXPECT_AT(v->machine, 600, 900);
    touch(TouchPhase::Ended, 200, 900);
    frames(1);
    EXPECT_EQ(v->tool_state, 0);
    EXPECT_EQ(v->loop_sound_on, 0);
    EXPECT_AT(v->machine, 600, 900);
    Recorded r = take();
    EXPECT_EQ(r.effects, (std::vector<std::string>{"zoomer machine movement.mp3"}));
    // The loop ends with the drag even though the machine did not dock.
    EXPECT_EQ(r.sounds.back().text("op"), "stop_effect");
    EXPECT_EQ(v->top_bar_hidden, 1);

    // Takes the machine up where it was dropped, which shows that an undocked machine can still be
    // moved.
    drag(600, 900, 600, 505);
    EXPECT_EQ(v->tool_state, 351);
    EXPECT_AT(v->machine, 600, 505);
    seconds(1.1);
    EXPECT_AT(v->starter_base, 150, 880);
    EXPECT_AT(v->joystick, 50, 880);
    // The machine's hint has gone and the joystick's has grown, pointing the player to the next
    // step.
    EXPECT_NEAR(v->hints[0]->scaleX(), 0, kEps);
    EXPECT_NEAR(v->hints[6]->scaleX(), 0.7f * sx(), kEps);
    EXPECT_EQ(v->top_bar_hidden, 1);

    take();
    tap(50, 880);
    // tool_state 11 lasts through the joystick's push; the glass opens when it goes back to 0.
    EXPECT_EQ(v->tool_state, 11);
    EXPECT_EQ(take().effects, (std::vector<std::string>{"joystick press.mp3"}));
    seconds(0.25);
    EXPECT_GT(v->joystick->position().x, at(60, 0).x) << "pushed towards (120, 880)";
    EXPECT_LT(v->joystick->position().x, at(120, 0).x);
    // About 0.45 s after the press nothing has opened yet; the next tenth of a second takes it
    // past the opening.
    seconds(0.2);
    EXPECT_FALSE(v->magnifier_mask->isVisible());
    seconds(0.1);
    EXPECT_EQ(v->tool_state, 0);
    EXPECT_FALSE(v->machine->isVisible());
    EXPECT_EQ(v->joystick->scaleX(), 0);
    EXPECT_TRUE(v->magnifier_mask->isVisible());
    EXPECT_TRUE(v->magnifier_glass->isVisible());
    EXPECT_TRUE(v->dark_surround->isVisible());
    EXPECT_AT(v->magnifier_mask, 384, 472);
    EXPECT_AT(v->magnifier_glass, 384, 352);
    EXPECT_EQ(v->top_bar_hidden, 0);
    // Dim from the start, because the panel opens at index 0 and there is no earlier tool.
    EXPECT_EQ(v->panel_prev->opacity(), 100);
    seconds(1.1);
    EXPECT_AT(v->panel_next, 648, 200);
    EXPECT_AT(v->panel_prev, 120, 200);
    EXPECT_AT(v->tool_tray, 384, 100);
    EXPECT_AT(v->panel_buttons[0], 384, 150);
    EXPECT_AT(v->starter_base, -384, 880);
}

// --- glass -------------------------------------------------------------------------

TEST_F(Phase1Test, TheGlassIsPinnedBetween150And950WhileTheMagnifiedLayerFollowsTheFinger) {
    Phase1_View* v = openGlass();
    // The layer's offset is measured from this fixed home, not from where the last drag left it,
    // so errors cannot add up from case to case.
    const tw::Point home = v->zoom_home;
    struct Case {
        float y, glassY;
    };
    const Case cases[] = {{100, 150}, {500, 500}, {990, 950}};
    float x = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        // Read again for each case, because the glass stays where the previous one let it go.
        const tw::Vec2 g = layout(v->magnifier_glass->position());
        touch(TouchPhase::Began, g.x, g.y + 150);
        frames(1);
        EXPECT_EQ(v->tool_state, 12);
        EXPECT_EQ(v->loop_sound_on, 1);
        touch(TouchPhase::Moved, x, c.y);
        EXPECT_AT(v->magnifier_glass, x, c.glassY);
        EXPECT_AT(v->magnifier_mask, x, c.glassY + 120);
        // The layer uses the finger's own y, not the pinned one. For the finger at (300, 100) the
        // glass stops at 150 but the layer moves by (50.4, 277.2); the pinned y would have given
        // 247.2.
        const tw::Vec2 want = at((x - 384) * -0.6f, (c.y - 562) * -0.6f);
        EXPECT_NEAR(v->zoom_layer->position().x, home.x + want.x, kEps);
        EXPECT_NEAR(v->zoom_layer->position().y, home.y + want.y, kEps);
        touch(TouchPhase::Ended, x, c.y);
        frames(1);
        EXPECT_EQ(v->tool_state, 0);
        EXPECT_EQ(v->loop_sound_on, 0);
        EXPECT_AT(v->magnifier_glass, x, c.glassY);  // it stays where it was let go
        x += 100;
    }
}

// What the player sees: the magnified patient through the hole, the plain scene around
// it, soft edges between, and the whole plain scene while the glass is closed.
TEST_F(Phase1Test, TheHoleShowsTheMagnifiedPatientAndTheRestIsThePlainScene) {
    // The picture itself is compared here, so a renderer that produces pixels is put in before the
    // scene is opened.
    tw::Director::instance().setRenderer(std::make_unique<tw::PixmanRenderer>());
    auto* renderer = static_cast<tw::PixmanRenderer*>(tw::Director::instance().renderer());
    auto pixel = [&](tw::Vec2 layoutPoint) {
        const tw::Vec2 p = at(layoutPoint.x, layoutPoint.y);
        // The frame holds two pixels to a window point and counts its rows from the top, hence the
        // doubling and the flipped y. Layout (384, 472) is (160, 221.25) in the window and pixel
        // (320, 517).
        return renderer->frame().pixel(static_cast<int>(p.x * 2), static_cast<int>((480 - p.y) * 2));
    };
    Phase1_View* v = open();
    frames(1);
    // Closed: drawn through the texture, yet exactly the plain scene.
    const tw::Vec2 face = layout(v->patient_face->position());
    const uint32_t closedFace = pixel(face);
    v->view_texture->setVisible(false);
    frames(1);
    EXPECT_EQ(pixel(face), pixel(face)) << "stable";
    // With the texture hidden, the magnified pieces at z 1 would cover the plain scene, so they
    // are hidden as well before the direct drawing is compared.
    v->background_zoom->setVisible(false);
    v->zoom_bad_picture->setVisible(false);
    v->zoom_layer->setVisible(false);
    frames(1);
    EXPECT_EQ(pixel(face), closedFace);
    v->background_zoom->setVisible(true);
    v->zoom_bad_picture->setVisible(true);
    v->zoom_layer->setVisible(true);
    v->view_texture->setVisible(true);

    // Sets up the open glass by hand, at the places where the joystick's opening leaves it,
    // without playing the opening.
    v->tool_state = 0;
    v->magnifier_mask->setVisible(true);
    v->magnifier_glass->setVisible(true);
    v->dark_surround->setVisible(true);
    v->magnifier_mask->setPosition(at(384, 472));
    v->magnifier_glass->setPosition(at(384, 352));
    frames(1);
    const tw::Vec2 hole = layout(v->magnifier_mask->position());
    const tw::Vec2 outside{700, 250};
    // Both samples come from the same complete frame, before pieces are switched off one after
    // another to find out which of them made each pixel.
    const uint32_t seenHole = pixel(hole), seenOutside = pixel(outside);

    // Inside: what the z-1 nodes alone draw there.
    v->view_texture->setVisible(false);
    // The glass lies above the texture at z 3 and would tint the pixel, so it goes too.
    v->magnifier_glass->setVisible(false);
    frames(1);
    EXPECT_EQ(seenHole, pixel(hole));
    // Outside: the outside list (with the dark surround) alone.
    v->background_zoom->setVisible(false);
    v->zoom_bad_picture->setVisible(false);
    v->zoom_layer->setVisible(false);
    v->magnifier_mask->setVisible(false);
    frames(1);
    EXPECT_EQ(seenOutside, pixel(outside));
    // By now nothing magnified is drawn, so the hole's point reads as the plain, dimmed scene.
    EXPECT_NE(seenHole, pixel(hole)) << "the hole shows something else than the plain scene";
}

// The cut-out texture is drawn again only when what it holds changed, and not at all
// while the glass is put away.
TEST_F(Phase1Test, TheCutOutIsDrawnAgainOnlyWhenSomethingInTheGlassesBoxChanged) {
    tw::Director::instance().setRenderer(std::make_unique<tw::PixmanRenderer>());
    Phase1_View* v = openGlass();
    // Lets the opening's last changes be drawn, so that the count read below has come to rest.
    frames(2);
    const tw::Rect box = v->cut_box();
    ASSERT_GT(box.size.width, 0);
    EXPECT_TRUE(box.containsPoint(v->magnifier_mask->position()));
    int drawn = v->cut_redraws();
    frames(20);
    EXPECT_EQ(v->cut_redraws(), drawn) << "the road scrolls outside the glass";

    // Over the road, its moving tiles are in the box: drawn again every frame.
    v->magnifier_mask->setPosition(v->road_a->position());
    // Moving the mask causes a redraw of its own. This frame absorbs it before the new count is
    // taken.
    frames(1);
    drawn = v->cut_redraws();
    frames(3);
    EXPECT_EQ(v->cut_redraws(), drawn + 3);

    // All three parts go together, as they do when the treatment is finished.
    for (ZorImage* n : {v->magnifier_mask, v->magnifier_glass, v->dark_surround}) n->applyHidden(true);
    frames(1);
    EXPECT_EQ(v->cut_box().size.width, 0) << "the glass put away leaves no cut-out";
    drawn = v->cut_redraws();
    frames(5);
    EXPECT_EQ(v->cut_redraws(), drawn);
}

// Under the host's squeeze the window's copy of the scene is squeezed once, like the
// scene itself: the closed glass still shows exactly the plain (squeezed) scene.
TEST_F(Phase1Test, TheCutOutViewLinesUpWithTheSceneUnderTheHostsSqueeze) {
    tw::Director::instance().setRenderer(std::make_unique<tw::PixmanRenderer>());
    auto* renderer = static_cast<tw::PixmanRenderer*>(tw::Director::instance().renderer());
    // Has to be set before the scene is created, which takes its vertical scale of 0.9 from it.
    ScalePixels = 90;
    Phase1_View* v = open();
    ASSERT_NEAR(v->scaleY(), 0.9f, kEps);
    frames(1);
    // The squeeze frees the bottom tenth for the host's banner, which covers it.
    constexpr int kRows = 860;
    // Every seventh pixel both ways over the rows above the banner: 123 rows of 92 samples, 11316
    // in all.
    std::vector<uint32_t> seen;
    for (int y = 0; y < kRows; y += 7)
        for (int x = 0; x < 640; x += 7) seen.push_back(renderer->frame().pixel(x, y));
    // Without the texture and the magnified pieces, the next frame draws the squeezed scene
    // directly, to be held against the samples just taken.
    v->view_texture->setVisible(false);
    v->background_zoom->setVisible(false);
    v->zoom_bad_picture->setVisible(false);
    v->zoom_layer->setVisible(false);
    frames(1);
    // Filtered once through the texture or each picture on its own: a few steps apart at
    // most. The road moved a frame on in between: a few of its pixels differ more.
    auto far = [](uint32_t a, uint32_t b) {
        // Compares the four 8-bit channels one by one; a single channel more than 24 of 255 apart
        // makes the pixel count as different.
        for (int sh : {0, 8, 16, 24})
            if (std::abs(int((a >> sh) & 255) - int((b >> sh) & 255)) > 24) return true;
        return false;
    };
    size_t i = 0, differ = 0;
    for (int y = 0; y < kRows; y += 7)
        for (int x = 0; x < 640; x += 7) {
            // i walks through the samples in the order they were stored, so both pairs of loops
            // must keep the same bounds and steps.
            const bool f = far(seen[i++], renderer->frame().pixel(x, y));
            differ += f;
        }
    // Two in a hundred may differ: with 11316 samples the count must stay below 226.
    EXPECT_LT(differ, seen.size() / 50);
}

// --- tool panel --------------------------------------------------------------------

TEST_F(Phase1Test, TheArrowsStepThePanelAndDoNothingAtItsEnds) {
    Phase1_View* v = openGlass();
    // The arrow is on screen but leads nowhere from the first tool, so the tap must change nothing
    // and play nothing.
    tap(120, 200);  // previous at index 0
    EXPECT_EQ(v->panel_index, 0);
    EXPECT_EQ(v->tool_state, 0);
    EXPECT_TRUE(take().effects.empty());

    struct Step {
        float x;
        int index, nextOpacity, prevOpacity;
    };
    // Up to the last tool, one tap too many, and all the way back. An arrow with somewhere to go
    // has opacity 250 and one at its end 150.
    const Step steps[] = {{648, 1, 250, 250}, {648, 2, 250, 250}, {648, 3, 250, 250}, {648, 4, 150, 250},
                          {648, 4, 150, 250}, {120, 3, 250, 250}, {120, 2, 250, 250}, {120, 1, 250, 250},
                          {120, 0, 250, 150}};
    int shown = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.index);
        const int before = v->panel_index;
        tap(s.x, 200);
        // An unchanged index marks the tap beyond the last tool, which is to leave the panel free
        // and silent.
        if (before == s.index) {
            EXPECT_TRUE(take().effects.empty()) << "an arrow at its end plays nothing";
            EXPECT_EQ(v->tool_state, 0);
            continue;
        }
        // tool_state 500 blocks the panel during the switch and is released within three frames.
        EXPECT_EQ(v->tool_state, 500);
        EXPECT_EQ(take().effects, (std::vector<std::string>{"other button.mp3"}));
        // The button being replaced leaves the page at once; shown remembers which one that is.
        EXPECT_AT(v->panel_buttons[shown], 500, -550);
        frames(3);
        EXPECT_EQ(v->tool_state, 0);
        EXPECT_EQ(v->panel_index, s.index);
        EXPECT_AT(v->panel_buttons[s.index], 384, 150);
        EXPECT_EQ(v->panel_next->opacity(), s.nextOpacity);
        EXPECT_EQ(v->panel_prev->opacity(), s.prevOpacity);
        shown = s.index;
        frames(12);
    }
}

TEST_F(Phase1Test, TakingAToolPlaysItsLinesAndOnlyTheShownButtonCanBeTaken) {
    struct Case {
        int index;
        std::vector<std::string> sounds;  // play/stop calls, in order
        std::vector<std::string> whenDone;
    };
    // The first list is for an open task, the second for one already rewarded. The spoken line is
    // dropped once the task is done, while the click and any stop before it remain.
    const Case cases[] = {
        {0, {"stop_all_effects", "other button.mp3", "there is a thorns.mp3"}, {"stop_all_effects", "other button.mp3"}},
        {1, {"other button.mp3"}, {"other button.mp3"}},
        {2, {"other button.mp3", "be gentle.mp3"}, {"other button.mp3"}},
        {3, {"stop_all_effects", "other button.mp3", "the oinment will help me.mp3"}, {"stop_all_effects", "other button.mp3"}},
        {4, {"stop_all_effects", "other button.mp3", "aa ice.mp3"}, {"stop_all_effects", "other button.mp3"}},
    };
    // Writes plays as file names and other calls as their op, so a single comparison also fixes
    // the order of stops and plays.
    auto calls = [](const Recorded& r) {
        std::vector<std::string> out;
        for (const tw::Event& e : r.sounds)
            out.push_back(e.text("op") == "play_effect" ? e.text("file") : e.text("op"));
        return out;
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.index);
            // Set before the scene opens. The flags stay from case to case, so in the last case of
            // the second pass all five are 5: no glass opens then, yet the panel must still hand
            // out its tool.
            button_enable[c.index] = pass == 0 ? 0 : 5;
            Phase1_View* v = openGlass();
            stepPanelTo(c.index);
            take();
            takeShownTool();
            EXPECT_EQ(calls(take()), pass == 0 ? c.sounds : c.whenDone);
            // A tool in hand is its panel index plus one, so 1 to 5.
            EXPECT_EQ(v->tool_state, c.index + 1);
            EXPECT_FALSE(v->panel_buttons[c.index]->isVisible());
            EXPECT_TRUE(v->tools_in_hand[c.index]->isVisible());
            EXPECT_AT(v->tools_in_hand[c.index], 384, 150);
            EXPECT_EQ(v->top_bar_hidden, 1);
            seconds(0.3);
            EXPECT_NEAR(v->hints[c.index + 1]->scaleX(), 0.7f * sx(), kEps);
            lift();
            // tool_state 10 is the flight back to the panel, with returning_tool telling which
            // tool is flying; 0.4 s later the panel is free again.
            EXPECT_EQ(v->tool_state, 10);
            EXPECT_EQ(v->returning_tool, c.index);
            seconds(0.4);
            EXPECT_EQ(v->tool_state, 0);
            EXPECT_FALSE(v->tools_in_hand[c.index]->isVisible());
            EXPECT_AT(v->tools_in_hand[c.index], 384, -300);
            EXPECT_TRUE(v->panel_buttons[c.index]->isVisible());
            EXPECT_EQ(v->top_bar_hidden, 0);
            EXPECT_EQ(button_enable[c.index], pass == 0 ? 0 : 5) << "nothing done, nothing rewarded";
        }
    }
}

// --- tools -------------------------------------------------------------------------

TEST_F(Phase1Test, ThornsArePulledInsideTheGlassAndCompleteOnlyWhenTheThirdIsOnThePlate) {
    Phase1_View* v = openGlass();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        glassOver(v->thorn_wounds[i]);
        // Measured after glassOver, because dragging the glass has moved the layer and the thorn
        // with it.
        const tw::Vec2 thorn = screenOf(v->thorn_wounds[i]);
        takeShownTool();
        take();
        if (i == 0) {
            // Outside the glass the tip pulls nothing.
            v->magnifier_mask->setPosition(at(700, 900));
            move({thorn.x + 100, thorn.y - 150});
            EXPECT_EQ(v->holding_thorn, 0);
            EXPECT_TRUE(v->thorn_wounds[0]->isVisible());
            v->magnifier_mask->setPosition(at(thorn.x, thorn.y));
        }
        // The plucker's tip is 100 to the left of the finger and 150 above it. The finger
        // therefore goes to the thorn plus (100, -150), and the same offset serves for the plate
        // further down.
        move({thorn.x + 100, thorn.y - 150});
        EXPECT_EQ(v->holding_thorn, 1);
        EXPECT_EQ(v->thorn_plucked[i], 1);
        EXPECT_FALSE(v->thorn_wounds[i]->isVisible());
        EXPECT_TRUE(v->held_thorn->isVisible());
        EXPECT_EQ(v->tools_in_hand[0]->pictureName(), "phase1_Pluckr-Use-2.png");
        EXPECT_EQ(v->face_state, 2) << "sad";
        Recorded r = take();
        EXPECT_EQ(r.effects, (std::vector<std::string>{"remove thorns.mp3", "ouch.mp3"}));
        if (i == 0) {
            // Lifting the finger parks the plucker with its thorn; touching it resumes.
            touch(TouchPhase::Ended, thorn.x + 100, thorn.y - 150);
            frames(1);
            // tool_state 7 is the parked plucker. Unlike an empty tool it does not fly back, since
            // the thorn has yet to reach the plate.
            EXPECT_EQ(v->tool_state, 7);
            EXPECT_TRUE(v->tools_in_hand[0]->isVisible());
            // Between the tip and the point where the finger was, so on the plucker itself.
            touch(TouchPhase::Began, thorn.x + 40, thorn.y - 50);
            frames(1);
            EXPECT_EQ(v->tool_state, 1);
        }
        seconds(1.1);
        EXPECT_AT(v->hand_plate, 184, 360);
        // Read only after the plate has finished sliding in; before that the target would still be
        // moving.
        const tw::Vec2 target = screenOf(v->plate_target);
        move({target.x + 100, target.y - 150});
        EXPECT_EQ(v->holding_thorn, 0);
        EXPECT_TRUE(v->plate_thorn->isVisible());
        EXPECT_FALSE(v->held_thorn->isVisible());
        EXPECT_EQ(v->tools_in_hand[0]->pictureName(), "phase1_Pluckr-Use-1.png");
        EXPECT_EQ(take().effects, (std::vector<std::string>{"putting thorn in plates.mp3"}));
        EXPECT_EQ(v->tool_state, 10) << "back to the panel after every thorn";
        // button_enable is 0 while a task is open, 2 once its work is finished and 5 when the tool
        // is back and the reward given. Two thorns on the plate leave it at 0.
        EXPECT_EQ(button_enable[0], i == 2 ? 2 : 0);
        // The tool left the finger when the thorn was put down, so lifting it now must not disturb
        // the flight.
        touch(TouchPhase::Ended, target.x + 100, target.y - 150);
        seconds(0.45);
        EXPECT_EQ(v->tool_state, 0);
        seconds(1);
    }
    EXPECT_EQ(button_enable[0], 5);
}

TEST_F(Phase1Test, EachCutTakesOneBandageAndACoveredCutTakesNoMore) {
    Phase1_View* v = openGlass();
    stepPanelTo(1);
    for (int trip = 0; trip < 3; ++trip) {
        const int cut = trip == 0 ? 0 : trip == 1 ? 0 : 1;  // the second trip tries the covered cut
        SCOPED_TRACE(trip);
        // The hidden bandage marks the spot: it has its position before it is shown.
        glassOver(v->applied_bandages[cut]);
        takeShownTool();
        take();
        // The bandage is aimed with the finger itself, without the offset that the plucker needs.
        move(screenOf(v->applied_bandages[cut]));
        Recorded r = take();
        if (trip == 1) {
            EXPECT_TRUE(r.effects.empty());
            // Nothing was applied, so the bandage stays in hand and goes back only when the finger
            // lifts. After a successful trip it has already left the hand.
            EXPECT_EQ(v->tool_state, 2);
            lift();
        } else {
            EXPECT_EQ(r.effects, (std::vector<std::string>{"band aid.mp3", "feeling bit better.mp3"}));
            EXPECT_EQ(v->bandage_applied[cut], 2);
            EXPECT_TRUE(v->applied_bandages[cut]->isVisible());
            EXPECT_TRUE(v->bandage_wounds[cut]->isVisible()) << "the cut stays under its bandage";
            EXPECT_FALSE(v->tools_in_hand[1]->isVisible());
            EXPECT_EQ(v->tool_state, 10);
            // One covered cut is not enough; the task is finished with the second.
            EXPECT_EQ(button_enable[1], trip == 2 ? 2 : 0);
            lift();
        }
        seconds(0.5);
    }
    EXPECT_EQ(button_enable[1], 5);
}

TEST_F(Phase1Test, TheCottonWipesTheDirtOffOnTheNinetyFourthStroke) {
    Phase1_View* v = openGlass();
    stepPanelTo(2);
    glassOver(v->dirt_wound);
    const tw::Vec2 dirt = screenOf(v->dirt_wound);
    takeShownTool();
    take();
    // Alternating 6 to either side makes each move a real change of place, and no frame passes
    // between them. Each stroke takes 2 from the dirt's opacity and gives 2 to the cotton: 93
    // strokes leave 69 and 186.
    for (int i = 0; i < 93; ++i) move({dirt.x + (i % 2 ? -6.0f : 6.0f), dirt.y + 40});
    EXPECT_EQ(v->dirt_wound->opacity(), 255 - 93 * 2);
    EXPECT_EQ(v->cotton_dirt->opacity(), 93 * 2);
    EXPECT_TRUE(v->dirt_wound->isVisible());
    EXPECT_EQ(button_enable[2], 0);
    // However fast: all within one frame played the rubbing sound once.
    EXPECT_EQ(take().effects, (std::vector<std::string>{"Tissue.mp3"}));
    move({dirt.x, dirt.y + 40});
    EXPECT_FALSE(v->dirt_wound->isVisible());
    // The finishing stroke sets the cotton's dirt to 250 outright; adding another 2 would have
    // given only 188.
    EXPECT_EQ(v->cotton_dirt->opacity(), 250);
    EXPECT_EQ(button_enable[2], 2);
    EXPECT_EQ(v->tool_state, 10);
    seconds(0.2);
    EXPECT_EQ(v->loop_sound_on, 0);
    seconds(0.3);
    EXPECT_EQ(button_enable[2], 5);
}

TEST_F(Phase1Test, TheRubbingSoundRestartsAtMostEveryFifthOfASecond) {
    Phase1_View* v = openGlass();
    stepPanelTo(2);
    glassOver(v->dirt_wound);
    const tw::Vec2 dirt = screenOf(v->dirt_wound);
    takeShownTool();
    take();
    int plays = 0;
    for (int f = 0; f < 30; ++f) {  // half a second, one stroke a frame
        move({dirt.x + (f % 2 ? -6.0f : 6.0f), dirt.y + 40});
        frames(1);
        for (auto& e : take().effects) plays += e == "Tissue.mp3";
    }
    // Half a second with at least 0.2 s between starts has room for three: at about 0, 0.2 and 0.4
    // s.
    EXPECT_EQ(plays, 3);
    // All 30 strokes wipe, 2 each, including those that made no sound.
    EXPECT_EQ(v->dirt_wound->opacity(), 255 - 60);
}

TEST_F(Phase1Test, OneDragOfTheTubeTreatsEverySoreItReaches) {
    Phase1_View* v = openGlass();
    stepPanelTo(3);
    takeShownTool();
    take();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const tw::Vec2 sore = screenOf(v->cream_wounds[i]);
        // The glass is brought over the sore (the tip must be inside it).
        v->magnifier_mask->setPosition(at(sore.x, sore.y));
        // The tube's tip is 130 to the left of the finger.
        move({sore.x + 130, sore.y});
        EXPECT_EQ(v->cream_applied[i], 2);
        EXPECT_EQ(v->tool_state, i == 2 ? 10 : 4) << "the tube stays in hand until the third";
        Recorded r = take();
        if (i < 2) {
            EXPECT_EQ(r.effects, (std::vector<std::string>{"tube press.mp3"}));
        } else {
            EXPECT_EQ(r.effects, (std::vector<std::string>{"tube press.mp3", "feeling bit better.mp3"}));
        }
        frames(2);
        // The blob was created at scale 0; reaching full size shows that the cream has come out.
        EXPECT_NEAR(v->cream_blobs[i]->scaleX(), mean(), kEps);
    }
    EXPECT_EQ(button_enable[3], 2);
    // Long enough for the sores and the cream on them to fade out and for the tube to return,
    // which turns the flag from 2 to 5.
    seconds(1.6);
    EXPECT_EQ(v->cream_wounds[0]->opacity(), 0);
    EXPECT_EQ(v->cream_blobs[0]->opacity(), 0);
    EXPECT_EQ(button_enable[3], 5);
}

TEST_F(Phase1Test, TheIceShrinksTheBumpByAHundredthAStrokeUntilAFifth) {
    Phase1_View* v = openGlass();
    stepPanelTo(4);
    glassOver(v->bump_wound);
    const tw::Vec2 bump = screenOf(v->bump_wound);
    takeShownTool();
    move({bump.x - 60, bump.y});
    // The step is taken from the horizontal scale, 0.4167, giving 0.4067; the vertical scale,
    // until now 0.46875, is set to the same value.
    EXPECT_NEAR(v->bump_wound->scaleX(), sx() - 0.01f, 1e-5);
    EXPECT_EQ(v->bump_wound->scaleX(), v->bump_wound->scaleY()) << "the first step makes both scales equal";
    int strokes = 1;
    // The bound only stops a bump that never shrinks. At a hundredth a stroke, 0.4167 passes 0.2
    // on the 22nd, at about 0.197.
    while (v->bump_wound->isVisible() && strokes < 100) {
        move({bump.x - 60, bump.y + (strokes % 2 ? 4.0f : -4.0f)});
        ++strokes;
    }
    EXPECT_LE(v->bump_wound->scaleX(), 0.2f);
    // The last stroke may overshoot by no more than one step of 0.01, with a thousandth for
    // rounding.
    EXPECT_GT(v->bump_wound->scaleX(), 0.2f - 0.011f);
    EXPECT_EQ(button_enable[4], 2);
    EXPECT_EQ(v->returning_tool, 4);
    EXPECT_EQ(v->tool_state, 10);
}

// --- completion and later visits ---------------------------------------------------

TEST_F(Phase1Test, TheLastRewardOpensTheMenuCelebratesAndSendsThePadAcross) {
    // Four tasks already rewarded, so that the ice is the last one and its return completes the
    // treatment.
    for (int i = 0; i < 4; ++i) button_enable[i] = 5;
    Phase1_View* v = openGlass();
    EXPECT_TRUE(v->magnifier_mask->isVisible()) << "one task is still open";
    stepPanelTo(4);
    // The ice task finishes on its own stroke; the tool is on its way back.
    glassOver(v->bump_wound);
    // Already at the limit, so a single stroke finishes the task.
    v->bump_wound->setScale(0.2f);
    takeShownTool();
    move({screenOf(v->bump_wound).x - 60, screenOf(v->bump_wound).y});
    EXPECT_EQ(button_enable[4], 2);
    take();
    seconds(0.4);
    EXPECT_EQ(button_enable[4], 5);
    // The tools stay locked during the celebration and are released once the pad has passed.
    EXPECT_EQ(v->tool_state, 500);
    EXPECT_EQ(v->menu_state, 1);
    EXPECT_EQ(v->face_state, 2) << "happy";
    Recorded r = take();
    EXPECT_EQ(r.effects, (std::vector<std::string>{"Goggles Change.m4a", "Goggles Change.m4a", "thank you doctor.mp3"}));
    EXPECT_FALSE(v->magnifier_mask->isVisible());
    EXPECT_FALSE(v->magnifier_glass->isVisible());
    EXPECT_FALSE(v->dark_surround->isVisible());
    int bursts = 0;
    // The bursts are found by type and depth among the view's direct children, so other particles
    // at another depth are left out.
    for (tw::Node* c : v->children())
        if (dynamic_cast<tw::ParticleSystem*>(c) && c->zOrder() == 10) ++bursts;
    EXPECT_EQ(bursts, 2) << "the golden stars and the celebration";
    EXPECT_AT(v->star_particle, 380, 158);

    // The pad is followed through its whole trip: still waiting at 1000 about 1.4 s after the last
    // stroke, on screen at 2.5 s and gone to the left at 4.5 s.
    seconds(1.0);
    EXPECT_AT(v->pad_layer, 1000, 0);
    seconds(1.1);
    EXPECT_AT(v->pad_layer, 0, 0);
    seconds(2.0);
    EXPECT_AT(v->pad_layer, -1000, 0);
    EXPECT_EQ(v->tool_state, 0) << "usable again";

    // Nothing more to reward: a tool taken and put back gives no burst.
    take();
    // The ice is still the tool shown, and its flag is already 5, so its return must not celebrate
    // a second time.
    takeShownTool();
    lift();
    seconds(0.5);
    EXPECT_FALSE(contains(take().effects, "Goggles Change.m4a"));
    EXPECT_EQ(v->tool_state, 0);
}

TEST_F(Phase1Test, ATaskLeftFlyingBackIsRewardedOnItsToolsNextReturn) {
    // Leaving within 0.4 s of a finished task: the scene goes before button_end runs.
    Phase1_View* v = openGlass();
    stepPanelTo(4);
    glassOver(v->bump_wound);
    v->bump_wound->setScale(0.2f);
    takeShownTool();
    move({screenOf(v->bump_wound).x - 60, screenOf(v->bump_wound).y});
    ASSERT_EQ(button_enable[4], 2);
    // Six frames are 0.1 s, well inside the 0.4 s flight, so the scene goes before the tool has
    // arrived.
    frames(6);
    show(Phase_Select::scene());
    // The flags are globals and outlive the view, which is how the finished but unrewarded task is
    // still known on the next visit.
    EXPECT_EQ(button_enable[4], 2) << "no reward without the tool's return";

    // Back in: the bump shows but takes no more ice; the next return rewards it.
    v = openGlass();
    EXPECT_TRUE(v->bump_wound->isVisible()) << "only rewarded tasks hide their wounds";
    stepPanelTo(4);
    glassOver(v->bump_wound);
    // The new scene builds the bump at full size again, and flag 2 must keep the ice from
    // shrinking it.
    const float scale = v->bump_wound->scaleX();
    takeShownTool();
    take();
    move({screenOf(v->bump_wound).x - 60, screenOf(v->bump_wound).y});
    EXPECT_EQ(v->bump_wound->scaleX(), scale);
    EXPECT_EQ(take().effects, (std::vector<std::string>{}));
    lift();
    seconds(0.4);
    // It is the tool's return that turns 2 into 5, even though this trip did no work.
    EXPECT_EQ(button_enable[4], 5);
    EXPECT_TRUE(contains(take().effects, "Goggles Change.m4a"));
    EXPECT_NE(v->star_particle, nullptr);
}

TEST_F(Phase1Test, ALaterVisitHidesRewardedWoundsAndOpensNoGlassWhenNothingIsLeft) {
    struct Case {
        int task;
        // Takes the view as an argument, because each case opens a new one and the nodes do not
        // exist when the table is built.
        std::vector<const tw::Node*> (*hidden)(Phase1_View*);
    };
    const Case cases[] = {
        {0, [](Phase1_View* v) { return std::vector<const tw::Node*>{v->thorn_wounds[0], v->thorn_wounds[1], v->thorn_wounds[2]}; }},
        {1, [](Phase1_View* v) {
             return std::vector<const tw::Node*>{v->bandage_wounds[0], v->bandage_wounds[1], v->applied_bandages[0],
                                                 v->applied_bandages[1]};
         }},
        {2, [](Phase1_View* v) { return std::vector<const tw::Node*>{v->dirt_wound}; }},
        {3, [](Phase1_View* v) { return std::vector<const tw::Node*>{v->cream_wounds[0], v->cream_wounds[1], v->cream_wounds[2]}; }},
        {4, [](Phase1_View* v) { return std::vector<const tw::Node*>{v->bump_wound}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.task);
        // Clears the previous case's flag, so that exactly one task is finished on each visit.
        resetGameGlobals();
        button_enable[c.task] = 5;
        Phase1_View* v = openGlass();
        for (const tw::Node* n : c.hidden(v)) EXPECT_FALSE(n->isVisible());
        EXPECT_TRUE(v->magnifier_mask->isVisible());
        if (c.task != 2) {
            // The dirt stands for the unfinished tasks: its wound must remain when some other task
            // was rewarded.
            EXPECT_TRUE(v->dirt_wound->isVisible());
        }
    }

    for (int& f : button_enable) f = 5;
    // Flag 2 stands for finished work without its reward. It keeps its wound visible, but it does
    // not count as open when the scene decides whether to bring out the glass.
    button_enable[2] = 2;
    Phase1_View* v = openGlass();
    EXPECT_FALSE(v->magnifier_mask->isVisible()) << "no task is open";
    EXPECT_FALSE(v->magnifier_glass->isVisible());
    // Even without a glass the opening has to end in the normal way, with the top bar shown, so
    // that the player can leave.
    EXPECT_EQ(v->top_bar_hidden, 0);
}

}  // namespace
}  // namespace scenes::test
