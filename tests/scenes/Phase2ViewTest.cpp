// The zoom-glass phase on the simulated clock: what it lays out, the machine and the
// joystick, the glass, the four tools inside and outside the glass, what lifting the
// finger does with each, and the end of the phase.
#include <cmath>
#include <string>
#include <vector>

#include "treatment/Phase2_View.h"
#include "kit/ZorImage.h"
#include "kit/ZorLayer.h"
#include "SceneFixture.h"
#include "engine/actions/Animate.h"
#include "engine/render/PixmanRenderer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/RenderTexture.h"

namespace scenes::test {
namespace {

using tw::TouchPhase;

// The page is 768 by 1024 and the window 320 by 480 points, so the two axes scale differently:
// about 0.417 across and 0.469 up. Touches and the EXPECT_AT checks use page numbers, while a
// node's own position() is in points.
constexpr float kSx = 320.0f / 768, kSy = 480.0f / 1024;
// About 0.443, halfway between the two axis scales. The glass is checked against this mean instead
// of either axis.
constexpr float kMean = (kSx + kSy) / 2;


int zOf(tw::Node* n) { return n->zOrder(); }
// What the zoom view hides and the end of the phase shows again.
std::vector<tw::Node*> plainScene(Phase2_View* p) {
    // patient_body and patient_face are children of patient_layer, so showing or hiding the layer
    // covers them too and they need no entry here.
    return {p->road_a, p->road_b, p->background, p->bad_picture, p->patient_layer};
}

// Drives the scene through touches and simulated time. A test either plays the opening with
// throughJoystick or skips it with openZoom, then places the glass and brings a tool's tip onto an
// injury. Methods that wait do so a little longer than the action they wait for, so changing a
// duration in the scene means changing the waits here as well.
class Phase2Test : public SceneTest {
protected:
    // button_enable2 is global and outlives the scene. A flag left set would make the next test
    // open with tasks already done or their injuries hidden.
    void TearDown() override {
        for (int i = 0; i < 5; ++i) button_enable2[i] = 0;
        SceneTest::TearDown();
    }
    // Each call shows a new scene, so flags in button_enable2 must be set before it: the scene
    // decides at creation which injuries start hidden.
    Phase2_View* open() {
        show(Phase2_View::scene());
        return shown<Phase2_View>();
    }
    // Straight into the zoom view with the panel in place, as after the joystick.
    Phase2_View* openZoom() {
        Phase2_View* p = open();
        // Skips the machine and the joystick. The panel starts in after one second and takes about
        // another to arrive, so 2.5 s leaves it at rest.
        p->start_zoom(0);
        seconds(2.5);
        // Drops the sounds recorded so far, so that a test's next take() holds just what it caused
        // itself.
        take();
        return p;
    }
    // Panel button k - 1 shown, the one before parked (as the arrows leave them).
    void showTool(Phase2_View* p, int k) {
        // k counts tools from 1, as tool_state does, while panel_index counts from 0: tool 4 is
        // index 3.
        p->tool_exit();
        p->panel_index = k - 1;
        seconds(0.3);
    }
    // Puts the glass (the mask's centre) over page point (x, y), from where it stands.
    void glassOver(Phase2_View* p, float x, float y) {
        const tw::Point m = p->magnifier_mask->position();
        // position() is in points and touch() takes page numbers, so the mask's place is scaled
        // back up: 160 points across becomes 384.
        touch(TouchPhase::Began, m.x * 768 / 320, m.y * 1024 / 480);
        touch(TouchPhase::Moved, x, y - 120);
        touch(TouchPhase::Ended, x, y - 120);
        frames(1);
    }
    // Takes tool k from the panel and moves it so its tip lands on page point (x, y).
    void toolTipAt(Phase2_View* p, int k, tw::Point tipOffset, float x, float y, int moves = 1) {
        // The finger goes to the target less the tip's offset: for tool 1 on (238, 466) that is
        // (178, 326). It stays down, so the tool is still held on return, and a caller that wants
        // it put back must send Ended itself.
        showTool(p, k);
        touch(TouchPhase::Began, 384, 150);
        // The same point is sent again on purpose: treatment advances with each move event and not
        // with distance, so moves is the number of treatment steps.
        for (int i = 0; i < moves; ++i) touch(TouchPhase::Moved, x - tipOffset.x, y - tipOffset.y);
    }
    // The opening as a player plays it: machine to the dock, the joystick, two seconds.
    void throughJoystick() {
        // Past the 3 s slide of the machine, which has to stand at (684, 312) for the touch to
        // land on it.
        seconds(3.1);
        touch(TouchPhase::Began, 684, 312);
        touch(TouchPhase::Moved, 520, 340);
        touch(TouchPhase::Ended, 520, 340);
        seconds(1.1);
        // The joystick is at (50, 880) once the starter has come in. The zoom view follows two
        // seconds after the press.
        tap(50, 880);
        seconds(2.1);
    }
    // Names of the effects still sounding. An empty list is how the tests state that a loop was
    // stopped, and an exact list that no second one runs beside it.
    std::vector<std::string> liveLoops() {
        std::vector<std::string> out;
        for (auto id : audio_->liveEffects()) out.push_back(audio_->effectFile(id));
        return out;
    }
};

struct ToolCase {
    int k;
    tw::Point tip;     // from the finger
    tw::Point target;  // the first injury of the tool's task
    const char* loop;  // null: the tube has none
};
// Row k - 1 is tool k. A negative offset puts the finger right of or above the tip: the tube
// reaches (107, 475) with the finger at (237, 490).
constexpr ToolCase kToolCases[4] = {
    {1, {60, 140}, {238, 466}, "sucksion tool.mp3"},
    {2, {5, 180}, {137, 829}, "laser.mp3"},
    {3, {-130, -15}, {107, 475}, nullptr},
    {4, {160, 195}, {354, 778}, "germ killer.mp3"},
};

TEST_F(Phase2Test, CreationLaysTheOrdinarySceneOverTheDarkTextureAndParksEverythingElse) {
    Phase2_View* p = open();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(shownName(), "Phase2_View");
    for (tw::Node* n : plainScene(p))
        EXPECT_EQ(zOf(n), 3);
    EXPECT_EQ(p->patient_body->parent(), p->patient_layer);
    EXPECT_EQ(p->patient_face->parent(), p->patient_layer);
    // The dark texture sits between the layers: above the skin and the injuries at 1, below the
    // ordinary scene and the glass at 3. It therefore shows once the ordinary scene is hidden, and
    // the glass stays on top of it.
    EXPECT_EQ(zOf(p->view_texture), 2);
    EXPECT_EQ(zOf(p->zoom_background), 1);
    for (ZorImage* n : p->dust_spots) EXPECT_EQ(zOf(n), 1);
    for (ZorImage* n : p->cuts) EXPECT_EQ(zOf(n), 1);
    for (ZorImage* n : p->tube_wounds) EXPECT_EQ(zOf(n), 1);
    for (ZorImage* n : p->germs) {
        EXPECT_EQ(zOf(n), 1);
        EXPECT_EQ(n->numberOfRunningActions(), 1u) << "bouncing";
    }
    // The cream lies ready on its wound at zero size and is scaled up when the tube treats that
    // wound.
    for (ZorImage* n : p->cream_spots) EXPECT_EQ(n->scaleX(), 0);
    EXPECT_AT(p->dust_spots[2], 569, 740);
    EXPECT_AT(p->cuts[1], 442, 429);
    EXPECT_AT(p->tube_wounds[0], 107, 475);
    EXPECT_AT(p->cream_spots[0], 107, 475);
    EXPECT_AT(p->germs[3], 571, 352);

    // The mask clears its disc before the skin is drawn over it.
    const auto& kids = p->children();
    // Mask and skin share z order 1, so their place among the children decides which is drawn
    // first. Adding them in another order would break the hole without changing any z value.
    auto index = [&](tw::Node* n) { return std::find(kids.begin(), kids.end(), n) - kids.begin(); };
    EXPECT_LT(index(p->magnifier_mask), index(p->zoom_background));
    EXPECT_EQ(zOf(p->magnifier_mask), 1);
    EXPECT_EQ(zOf(p->magnifier_glass), 3);
    EXPECT_EQ(p->magnifier_mask->blendFunc().src, tw::gl::ZERO);
    EXPECT_FALSE(p->magnifier_mask->isVisible());
    EXPECT_FALSE(p->magnifier_glass->isVisible());
    // Parked 1000 to the right of the working place at (384, 432), keeping the 120 between mask
    // and glass.
    EXPECT_AT(p->magnifier_mask, 1384, 432);
    EXPECT_AT(p->magnifier_glass, 1384, 312);
    EXPECT_NEAR(p->magnifier_glass->scaleX(), kMean, kEps);
    EXPECT_EQ(p->magnifier_glass->anchorPoint(), (tw::Vec2{0.5f, 0}));

    // Parked effects: the suction stream emits nothing, the laser pointer is turned, the
    // zapper beam flips between its two frames.
    EXPECT_EQ(p->suction_particle->life(), -1);
    EXPECT_AT(p->suction_particle, -1384, 512);
    EXPECT_EQ(zOf(p->suction_particle), 4);
    EXPECT_EQ(p->laser_pointer->rotation(), 35);
    EXPECT_AT(p->laser_pointer, 384, -500);
    EXPECT_TRUE(p->laser_beam->isFlipX());
    EXPECT_EQ(p->laser_beam->numberOfRunningActions(), 1u);
    EXPECT_EQ(p->laser_beam->pictureName(), "laserlight1.png");
    // Long enough for one change of frame, which shows that the running action really swaps the
    // picture.
    seconds(0.35);
    EXPECT_EQ(p->laser_beam->displayFrame()->name(), "laserlight2.png");
    EXPECT_FALSE(p->dock_point->isVisible());
    EXPECT_AT(p->dock_point, 384, 470);

    // Machine, tools, hints, pad, top bar.
    EXPECT_EQ(p->machine->pictureName(), "phase2_Zoom-In-And-Zoom-Out-Machin.png");
    EXPECT_EQ(p->machine->anchorPoint(), (tw::Vec2{0.2f, 0.5f}));
    const tw::Vec2 anchors[4] = {{0.95f, 0.9f}, {0.5f, 0.9f}, {0.9f, 0.5f}, {0.2f, 0.9f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p->tools_in_hand[i]->anchorPoint(), anchors[i]);
        EXPECT_FALSE(p->tools_in_hand[i]->isVisible());
        EXPECT_AT(p->panel_buttons[i], 384, -500);
    }
    EXPECT_EQ(p->hint_count, 6);
    EXPECT_AT(p->hints[5], 670, 920);
    EXPECT_EQ(p->hints[5]->pictureName(), "phase2_Zoom-View-Hint_main.png");
    EXPECT_EQ(p->hints[0]->scaleX(), 0) << "no hint before the machine is touched";
    EXPECT_EQ(p->panel_prev->opacity(), 100);
    int ticks = 0;
    // Counts the slots that hold an image, so an empty slot does not pass for a tick.
    for (ZorImage* t : p->pad_ticks) ticks += t != nullptr;
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(p->top_bar_hidden, 1);
    EXPECT_FALSE(p->settings_button->isVisible());
    EXPECT_EQ(p->tool_state, 0);

    // The machine slides to its place in 3 s.
    seconds(3.0);
    EXPECT_AT(p->machine, 684, 312);
}

// Follows tool_state through the opening: 20 while the machine is held, 21 while it springs home,
// 500 once docked, 501 after the joystick and 0 when the zoom view is ready.
TEST_F(Phase2Test, TheMachineStopsAtXFiveHundredSpringsHomeWhenLetGoAndDocksOnItsTip) {
    Phase2_View* p = open();
    seconds(3.1);
    take();
    touch(TouchPhase::Began, 684, 312);
    EXPECT_EQ(p->tool_state, 20);
    touch(TouchPhase::Moved, 300, 800);
    EXPECT_AT(p->machine, 500, 800);
    // The tip is 130 left of and 130 above the machine, taken from where the machine was stopped
    // and not from the finger: 500 - 130 and 800 + 130.
    EXPECT_AT(p->tip_bubble, 370, 930);
    touch(TouchPhase::Moved, 650, 700);
    EXPECT_AT(p->machine, 650, 700);
    EXPECT_EQ(liveLoops(), (std::vector<std::string>{"zoomer machine movement.mp3"}));
    touch(TouchPhase::Ended, 650, 700);
    EXPECT_EQ(p->tool_state, 21);
    EXPECT_TRUE(liveLoops().empty());
    seconds(1.05);
    EXPECT_AT(p->machine, 684, 312);
    EXPECT_EQ(p->tool_state, 0);
    EXPECT_EQ(p->top_bar_hidden, 1) << "the bar waits for the zoom view";

    // The tip on the dock: docked, the starter comes in.
    touch(TouchPhase::Began, 684, 312);
    // This puts the tip at (390, 470), next to the dock point at (384, 470). Docking happens on
    // the move, and the machine then settles at (523, 356) instead of under the finger.
    touch(TouchPhase::Moved, 520, 340);
    EXPECT_EQ(p->tool_state, 500);
    EXPECT_AT(p->machine, 523, 356);
    EXPECT_TRUE(liveLoops().empty());
    touch(TouchPhase::Ended, 520, 340);
    // Lifting the finger after docking must not start the spring home that an undocked release
    // does.
    EXPECT_EQ(p->tool_state, 500);
    seconds(1.1);
    EXPECT_AT(p->starter_base, 130, 880);
    EXPECT_AT(p->joystick, 50, 880);
    EXPECT_NEAR(p->hints[5]->scaleX(), 0.7f * kSx, kEps);
    EXPECT_NEAR(p->hints[5]->scaleY(), 0.7f * kSy, kEps);
    EXPECT_EQ(p->hints[0]->scaleX(), 0);

    // The joystick; two seconds later the zoom view, a second after that the panel.
    take();
    tap(50, 880);
    EXPECT_EQ(p->tool_state, 501);
    EXPECT_EQ(take().effects, (std::vector<std::string>{"joystick press.mp3"}));
    EXPECT_AT(p->magnifier_mask, 384, 432);
    // The press already puts the mask in its place but leaves it hidden; it appears together with
    // the zoom view.
    EXPECT_FALSE(p->magnifier_mask->isVisible());
    seconds(1.9);
    // Checked just short of two seconds, so an ordinary scene hidden too early would fail here.
    EXPECT_TRUE(p->road_a->isVisible());
    seconds(0.2);
    EXPECT_EQ(p->tool_state, 0);
    EXPECT_EQ(p->top_bar_hidden, 0);
    EXPECT_TRUE(p->settings_button->isVisible());
    for (tw::Node* n : plainScene(p))
        EXPECT_FALSE(n->isVisible());
    EXPECT_TRUE(p->magnifier_mask->isVisible());
    EXPECT_TRUE(p->magnifier_glass->isVisible());
    EXPECT_AT(p->magnifier_glass, 384, 312);
    for (ZorImage* n : {p->machine, p->joystick, p->starter_base}) {
        EXPECT_FALSE(n->isVisible());
        EXPECT_EQ(n->scaleX(), 0);
    }
    EXPECT_AT(p->machine, 2000, 10);
    EXPECT_AT(p->panel_buttons[0], 384, -500);
    seconds(2.1);
    EXPECT_AT(p->panel_buttons[0], 384, 120);
    EXPECT_AT(p->tool_tray, 384, 120);
    EXPECT_AT(p->panel_next, 648, 200);
    EXPECT_AT(p->panel_prev, 120, 200);
}

// The slide of the panel and the arrow's change both move the first button. The arrow has to win,
// otherwise the slide would bring button 0 back over button 1.
TEST_F(Phase2Test, AnArrowPressedWhileThePanelSlidesInParksTheFirstButtonForGood) {
    Phase2_View* p = open();
    p->start_zoom(0);
    seconds(1.5);  // the panel is half way in
    tap(648, 200);
    EXPECT_EQ(p->tool_state, 500);
    seconds(1.0);
    EXPECT_EQ(p->panel_index, 1);
    EXPECT_EQ(p->tool_state, 0);
    EXPECT_AT(p->panel_buttons[0], 500, -550);
    EXPECT_AT(p->panel_buttons[1], 384, 150);
    touch(TouchPhase::Began, 384, 150);
    // tool_state is panel_index + 1, so index 1 gives tool 2.
    EXPECT_EQ(p->tool_state, 2) << "the button shown is the one taken";
}

TEST_F(Phase2Test, TheZoomViewIsDarkButForTheGlassEvenOnASqueezedScreen) {
    // The test reads pixels back, and the cast below is valid because this renderer is the
    // director's.
    tw::Director::instance().setRenderer(std::make_unique<tw::PixmanRenderer>());
    Phase2_View* p = openZoom();
    frames(1);
    // The frame: black, the skin where the mask is.
    const tw::Size px = tw::Director::instance().frameSize();
    const tw::Vec2 hole = p->magnifier_mask->position();
    const float s = tw::Director::instance().contentScale();
    auto* renderer = static_cast<tw::PixmanRenderer*>(tw::Director::instance().renderer());
    // Points count up from the bottom and pixel rows down from the top, so y is turned over. With
    // a scale of 2 and a frame 960 high, the point (160, 202.5) is pixel (320, 555).
    auto pixelAt = [&](tw::Point w) { return renderer->frame().pixel(int(w.x * s), int(px.height - w.y * s)); };
    // The top byte is the alpha. It has to be zero at the mask's centre, while plain dark areas of
    // the frame read as opaque black, 0xff000000.
    EXPECT_EQ(p->view_texture->pixelAt(int(hole.x * s), int(px.height - hole.y * s)) >> 24, 0u) << "the hole";
    EXPECT_NE(pixelAt(hole), 0xff000000u);
    EXPECT_EQ(pixelAt({20, 20}), 0xff000000u);
    EXPECT_EQ(pixelAt({300, 300}), 0xff000000u);

    // Squeezed for the host's banner, the screen still shows the skin where the glass is.
    ScalePixels = 81;
    IsScaleWithAnimation = true;
    seconds(0.6);
    // Makes sure the squeeze took place; without it the checks below would repeat the ones above.
    ASSERT_LT(p->scaleY(), 0.9f);
    auto shownAt = [&](tw::Point inLayer) {
        // The layer itself is scaled now, so a place in it has to be converted to the screen
        // before its pixel is looked up.
        const tw::Point w = p->convertToWorldSpace(inLayer);
        return renderer->frame().pixel(int(w.x * s), int(px.height - w.y * s));
    };
    EXPECT_NE(shownAt(hole), 0xff000000u) << "the skin, not the dark texture";
    EXPECT_EQ(shownAt({20, 20}), 0xff000000u);
}

TEST_F(Phase2Test, TheGlassIsHeldBetweenTwoHundredAndNineHundredAndOnlyItMoves) {
    Phase2_View* p = openZoom();
    const tw::Point skin = p->zoom_background->position();
    touch(TouchPhase::Began, 384, 432);
    EXPECT_EQ(p->tool_state, 10);
    EXPECT_EQ(liveLoops(), (std::vector<std::string>{"Zoom view Machine.mp3"}));
    struct Case {
        float x, y, glassY;
    };
    // One case below the lower limit, one above the upper, and one with y in range and x off the
    // page, which is not limited.
    for (const Case& c : {Case{100, 100, 200}, Case{700, 1000, 900}, Case{-50, 500, 500}}) {
        touch(TouchPhase::Moved, c.x, c.y);
        EXPECT_AT(p->magnifier_glass, c.x, c.glassY);
        EXPECT_AT(p->magnifier_mask, c.x, c.glassY + 120);
    }
    // The skin must stay where it is: moving the glass shifts the hole over it, so injuries keep
    // their page positions.
    EXPECT_EQ(p->zoom_background->position(), skin);
    // The bar is showing at this point, so it is hidden by hand to let the release prove that it
    // brings it back.
    p->hide_top_bar();
    touch(TouchPhase::Ended, -50, 500);
    EXPECT_EQ(p->tool_state, 0);
    EXPECT_TRUE(liveLoops().empty());
    EXPECT_EQ(p->top_bar_hidden, 0);
    EXPECT_AT(p->magnifier_glass, -50, 500);
}

TEST_F(Phase2Test, AGlassDraggedBeforeThePanelArrivesKeepsItsDragAndItsSoundStopsAfter) {
    Phase2_View* p = open();
    p->start_zoom(0);
    touch(TouchPhase::Began, 384, 432);
    touch(TouchPhase::Moved, 300, 500);
    // Crosses the one second mark at which the panel starts in. That step must not reset
    // tool_state, or the drag and the release that stops the sound would be lost.
    seconds(1.1);  // the panel starts sliding in meanwhile
    EXPECT_EQ(p->tool_state, 10);
    touch(TouchPhase::Moved, 320, 520);
    EXPECT_AT(p->magnifier_glass, 320, 520);
    touch(TouchPhase::Ended, 320, 520);
    EXPECT_EQ(p->tool_state, 0);
    EXPECT_TRUE(liveLoops().empty());
}

TEST_F(Phase2Test, OutsideTheGlassEveryToolShowsItsEffectButTreatsNothing) {
    for (const ToolCase& c : kToolCases) {
        SCOPED_TRACE(c.k);
        Phase2_View* p = openZoom();
        glassOver(p, 650, 850);  // far from every first injury
        // Twenty moves are more than the thirteen that close a cut, so a tool that did treat
        // outside the glass could not go unnoticed.
        toolTipAt(p, c.k, c.tip, c.target.x, c.target.y, 20);
        EXPECT_EQ(p->tool_state, c.k);
        EXPECT_AT(p->tip_bubble, c.target.x, c.target.y);
        EXPECT_AT(p->tools_in_hand[c.k - 1], c.target.x - c.tip.x, c.target.y - c.tip.y);
        EXPECT_EQ(liveLoops(), c.loop ? std::vector<std::string>{c.loop} : std::vector<std::string>{});
        if (c.k == 1) {
            EXPECT_TRUE(p->suction_particle->isVisible());
            EXPECT_EQ(p->suction_particle->life(), 1);
            EXPECT_AT(p->suction_particle, c.target.x - c.tip.x + 40, c.target.y - c.tip.y + 140);
        }
        if (c.k == 2) {
            EXPECT_TRUE(p->laser_pointer->isVisible());
            EXPECT_AT(p->laser_pointer, c.target.x - c.tip.x + 5, c.target.y - c.tip.y + 150);
        }
        if (c.k == 4) {
            EXPECT_TRUE(p->laser_beam->isVisible());
            EXPECT_AT(p->laser_beam, c.target.x - c.tip.x + 130, c.target.y - c.tip.y + 185);
        }
        EXPECT_EQ(p->dust_cleaned[0], 0);
        EXPECT_NEAR(p->cuts[0]->scaleX(), kSx, kEps);
        EXPECT_EQ(p->cream_done[0], 0);
        EXPECT_EQ(p->germs_killed[0], 0);
        EXPECT_TRUE(p->germs[0]->isVisible());
        // Lifts the finger so that the next tool's scene starts without a touch still held.
        touch(TouchPhase::Ended, c.target.x - c.tip.x, c.target.y - c.tip.y);
    }
}

TEST_F(Phase2Test, InsideTheGlassEachToolTreatsWhatItsTipCovers) {
    Phase2_View* p = openZoom();
    // Dust: sucked off the bottom of the screen while it turns.
    glassOver(p, 238, 466);
    toolTipAt(p, 1, {60, 140}, 238, 466);
    // 2 marks a treated spot. Its neighbour stays 0, since the tip covers one spot at a time.
    EXPECT_EQ(p->dust_cleaned[0], 2);
    EXPECT_EQ(p->dust_cleaned[1], 0);
    seconds(2.05);
    EXPECT_AT(p->dust_spots[0], 238, -200);
    EXPECT_NEAR(p->dust_spots[0]->rotation(), -360, kEps);
    touch(TouchPhase::Ended, 178, 326);
    seconds(0.5);

    // A cut shrinks 0.03 a move while covered and keeps its size when the finger lifts.
    glassOver(p, 442, 429);
    toolTipAt(p, 2, {5, 180}, 442, 429, 3);
    EXPECT_NEAR(p->cuts[1]->scaleX(), kSx - 0.09f, kEps);
    // The height starts at kSy but is set from the width: after three moves both scales are 0.417
    // - 0.09, about 0.327.
    EXPECT_NEAR(p->cuts[1]->scaleY(), kSx - 0.09f, kEps);
    touch(TouchPhase::Ended, 437, 249);
    seconds(0.5);
    toolTipAt(p, 2, {5, 180}, 442, 429, 1);
    // The second grip goes on from the size the first one left: three moves and one more make
    // 0.12.
    EXPECT_NEAR(p->cuts[1]->scaleX(), kSx - 0.12f, kEps);
    touch(TouchPhase::Ended, 437, 249);
    seconds(0.5);

    // Cream: a press, the cream spreads, both fade after a second, a burst on the wound.
    glassOver(p, 382, 607);
    take();
    toolTipAt(p, 3, {-130, -15}, 382, 607);
    EXPECT_EQ(p->cream_done[1], 2);
    EXPECT_TRUE(contains(take().effects, "tube press.mp3"));
    ASSERT_NE(p->tube_particle, nullptr);
    EXPECT_EQ(p->tube_particle->fileName(), "tube_particle.plist");
    EXPECT_AT(p->tube_particle, 382, 607);
    EXPECT_EQ(zOf(p->tube_particle), 10);
    frames(2);
    EXPECT_NEAR(p->cream_spots[1]->scaleX(), kSx, kEps);
    EXPECT_NEAR(p->cream_spots[1]->scaleY(), kSy, kEps);
    seconds(2.05);
    EXPECT_EQ(p->cream_spots[1]->opacity(), 0);
    EXPECT_EQ(p->tube_wounds[1]->opacity(), 0);
    touch(TouchPhase::Ended, 512, 622);
    seconds(0.5);

    // A germ under the zapper's tip screams and bursts.
    glassOver(p, 238, 344);
    take();
    toolTipAt(p, 4, {160, 195}, 238, 344);
    EXPECT_EQ(p->germs_killed[2], 2);
    EXPECT_FALSE(p->germs[2]->isVisible());
    EXPECT_TRUE(contains(take().effects, "germ scream.mp3"));
    ASSERT_NE(p->germ_particle, nullptr);
    EXPECT_EQ(p->germ_particle->fileName(), "GermBlastPart.plist");
    // Compared with the germ's own position and not its laid-out place, because germs bounce and
    // may be off it when hit.
    EXPECT_NEAR(p->germ_particle->position().x, p->germs[2]->position().x, kEps);
    EXPECT_NEAR(p->germ_particle->position().y, p->germs[2]->position().y, kEps);
}

TEST_F(Phase2Test, LiftingTheFingerSendsEachToolBackAndStopsWhatItShowed) {
    for (const ToolCase& c : kToolCases) {
        SCOPED_TRACE(c.k);
        Phase2_View* p = openZoom();
        glassOver(p, 650, 850);
        toolTipAt(p, c.k, c.tip, 300, 600, 2);
        EXPECT_EQ(p->top_bar_hidden, 1);
        touch(TouchPhase::Ended, 300 - c.tip.x, 600 - c.tip.y);
        // 25 lasts while the tool travels back to the panel, and returning_tool holds its index
        // from 0. Sounds and effects stop at once, before the tool arrives.
        EXPECT_EQ(p->tool_state, 25);
        EXPECT_EQ(p->returning_tool, c.k - 1);
        EXPECT_TRUE(liveLoops().empty());
        EXPECT_EQ(p->suction_particle->life(), -1);
        if (c.k == 1) {
            EXPECT_AT(p->suction_particle, -1000, 100);
        }
        if (c.k == 2) {
            EXPECT_FALSE(p->laser_pointer->isVisible());
        }
        if (c.k == 4) {
            EXPECT_FALSE(p->laser_beam->isVisible());
        }
        seconds(0.45);
        EXPECT_EQ(p->tool_state, 0);
        EXPECT_FALSE(p->tools_in_hand[c.k - 1]->isVisible());
        EXPECT_TRUE(p->panel_buttons[c.k - 1]->isVisible());
        EXPECT_EQ(p->top_bar_hidden, 0);
        // Nothing was treated, so putting the tool back must not mark the task as done.
        EXPECT_EQ(button_enable2[c.k - 1], 0);
    }
}

TEST_F(Phase2Test, ADoneTaskKeepsItsToolsNoiseButTreatsNothing) {
    // A task's flag is 0 while open, 2 when done but not yet rewarded and 5 once rewarded. Only 5
    // hides the injuries at creation.
    button_enable2[3] = 2;  // left before its reward on an earlier visit
    Phase2_View* p = openZoom();
    EXPECT_TRUE(p->germs[0]->isVisible()) << "only rewarded tasks start hidden";
    glassOver(p, 354, 778);
    take();
    toolTipAt(p, 4, {160, 195}, 354, 778, 3);
    EXPECT_EQ(p->germs_killed[0], 0);
    EXPECT_TRUE(p->germs[0]->isVisible());
    EXPECT_EQ(liveLoops(), (std::vector<std::string>{"germ killer.mp3"}));
    EXPECT_TRUE(p->laser_beam->isVisible());
    Recorded taken = take();
    EXPECT_FALSE(contains(taken.effects, "oh.mp3")) << "no voice for a done task";
    // Putting the tool back gives the waiting reward.
    touch(TouchPhase::Ended, 194, 583);
    seconds(0.45);
    EXPECT_EQ(button_enable2[3], 5);
    EXPECT_TRUE(contains(take().effects, "Goggles Change.m4a"));
}

TEST_F(Phase2Test, RewardedTasksStartHiddenAndWithEverythingDoneTheOrdinarySceneStays) {
    struct Case {
        int flags[4];
    };
    for (const Case& c : {Case{{5, 0, 5, 0}}, Case{{0, 5, 0, 5}}, Case{{5, 5, 5, 5}}}) {
        for (int i = 0; i < 4; ++i) button_enable2[i] = c.flags[i];
        Phase2_View* p = open();
        for (ZorImage* n : p->dust_spots) EXPECT_EQ(n->isVisible(), c.flags[0] != 5);
        for (ZorImage* n : p->cuts) EXPECT_EQ(n->isVisible(), c.flags[1] != 5);
        for (ZorImage* n : p->tube_wounds) EXPECT_EQ(n->isVisible(), c.flags[2] != 5);
        for (ZorImage* n : p->germs) EXPECT_EQ(n->isVisible(), c.flags[3] != 5);
        throughJoystick();
        // The first two flags are enough for these three cases: the first leaves task 2 open and
        // the second task 1. A case with just task 3 or 4 open would need those flags here as
        // well.
        const bool open_task = c.flags[0] == 0 || c.flags[1] == 0;
        EXPECT_EQ(p->road_a->isVisible(), !open_task);
        EXPECT_EQ(p->patient_layer->isVisible(), !open_task);
        EXPECT_EQ(p->magnifier_glass->isVisible(), open_task);
        EXPECT_EQ(p->top_bar_hidden, 0);
    }
    // Every task done: the glass is put away, and where it was left nothing answers.
    Phase2_View* p = shown<Phase2_View>();
    seconds(1.5);
    touch(TouchPhase::Began, 384, 432);
    EXPECT_EQ(p->tool_state, 0);
    EXPECT_TRUE(liveLoops().empty());
    touch(TouchPhase::Ended, 384, 432);
    EXPECT_TRUE(liveLoops().empty());
}

TEST_F(Phase2Test, TheLastRewardEndsThePhaseAndBringsTheOrdinarySceneBack) {
    button_enable2[0] = button_enable2[1] = button_enable2[2] = 5;
    Phase2_View* p = openZoom();
    showTool(p, 4);
    glassOver(p, 354, 778);
    // Three germs already gone: the fourth finishes the task.
    for (int i = 1; i < 4; ++i) p->germs_killed[i] = 2;
    toolTipAt(p, 4, {160, 195}, 354, 778);
    EXPECT_EQ(button_enable2[3], 2);
    // Finishing a task sends the tool back by itself, with the finger still down. The reward waits
    // until the tool has arrived, when the flag goes from 2 to 5.
    EXPECT_EQ(p->tool_state, 25);
    EXPECT_FALSE(p->laser_beam->isVisible());
    EXPECT_TRUE(liveLoops().empty());
    // Drops the sounds of the kill, so the exact list below holds the reward and the end of the
    // phase, in order.
    take();
    seconds(0.45);
    EXPECT_EQ(button_enable2[3], 5);
    EXPECT_EQ(p->tool_state, 100);
    EXPECT_EQ(p->menu_state, 1);
    Recorded r = take();
    EXPECT_EQ(r.effects, (std::vector<std::string>{"Goggles Change.m4a", "Goggles Change.m4a", "thank you doctor.mp3"}));
    for (tw::Node* n : plainScene(p))
        EXPECT_TRUE(n->isVisible());
    EXPECT_FALSE(p->magnifier_mask->isVisible());
    EXPECT_FALSE(p->magnifier_glass->isVisible());
    // The lifted finger changes nothing now.
    touch(TouchPhase::Ended, 194, 583);
    EXPECT_EQ(p->tool_state, 100);
    seconds(2.05);
    EXPECT_AT(p->pad_layer, 0, 0);
    seconds(2.0);
    EXPECT_EQ(p->tool_state, 0);
    EXPECT_EQ(p->top_bar_hidden, 0);
}

TEST_F(Phase2Test, NoLoopOfTheSceneOutlivesIt) {
    struct Case {
        const char* what;
        int k;  // 0: the glass
    };
    // The tube is left out because it has no loop.
    for (const Case& c : {Case{"glass", 0}, Case{"suction", 1}, Case{"laser", 2}, Case{"zapper", 4}}) {
        SCOPED_TRACE(c.what);
        Phase2_View* p = openZoom();
        if (c.k == 0) {
            touch(TouchPhase::Began, 384, 432);
            touch(TouchPhase::Moved, 400, 400);
        } else {
            // With no tip offset the finger goes to (600, 600) itself. Whether the glass is there
            // does not matter, since the tools sound outside it too.
            toolTipAt(p, c.k, {0, 0}, 600, 600, 1);
        }
        // Proves that a loop is running before the scene is left; otherwise the empty list at the
        // end would say nothing.
        EXPECT_EQ(liveLoops().size(), 1u);
        // The finger is still down, so no release has stopped the loop: leaving the scene has to
        // do it.
        backKey();
        frames(2);
        EXPECT_EQ(shownName(), "SelectionView");
        EXPECT_TRUE(liveLoops().empty());
    }
}

}  // namespace
}  // namespace scenes::test
