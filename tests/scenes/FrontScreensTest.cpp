// The title, character selection and phase selection screens, one at a time, on the
// simulated clock: what each lays out, what a touch does and when, and what it tells the
// host.
#include <cmath>

#include "screens/HelloWorld.h"
#include "screens/Phase_Select.h"
#include "screens/SelectionView.h"
#include "kit/ZorImage.h"
#include "kit/ZorNavigation.h"
#include "SceneFixture.h"
#include "engine/scene/ParticleSystem.h"

namespace scenes::test {
namespace {

using tw::TouchPhase;



// --- title -------------------------------------------------------------------------

class TitleTest : public SceneTest {
protected:
    // Callers take the returned pointer afresh after each call, since the scene it belongs to is
    // replaced by the next one.
    HelloWorld* open() {
        show(HelloWorld::scene());
        return shown<HelloWorld>();
    }
};

// The language is overridden before the scene is made, so the title is laid out under it.
// Portuguese expects the same picture and place as English. With the anchor at the top centre, y
// is the picture's upper edge in the 768 x 1024 layout: 1012 starts 12 below the top, while the
// Russian 1112 reaches 88 above it.
TEST_F(TitleTest, TheTitlePictureFollowsTheDeviceLanguage) {
    struct Case {
        const char* language;
        const char* picture;
        float x, y;
    };
    const Case cases[] = {{"es", "mainscr_spanish.png", 384, 1062},
                          {"ru", "mainscr_russian.png", 384, 1112},
                          {"ja", "mainscr_japanise.png", 364, 1012},
                          {"pt", "mainscr_tumblewick2.png", 384, 1012},
                          {"en", "mainscr_tumblewick2.png", 384, 1012}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        tw::Language::setOverride(c.language);
        HelloWorld* title = open();
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->title_picture->pictureName(), c.picture);
        EXPECT_AT(title->title_picture, c.x, c.y);
        EXPECT_EQ(title->title_picture->anchorPoint(), (tw::Vec2{0.5f, 1.0f}));
    }
}

TEST_F(TitleTest, ItAsksTheHostForItsPopupSlidesTheButtonsInAndFreesTheTitleAfterTwoSeconds) {
    HelloWorld* title = nullptr;
    tw::Director::instance().replaceScene(HelloWorld::scene());
    frames(1);
    title = shown<HelloWorld>();
    Recorded made = take();
    EXPECT_EQ(made.hostCalls, (std::vector<std::string>{"mainScreenTrue", "showMore"}));
    EXPECT_TRUE(made.effects.empty());
    EXPECT_EQ(all_sound, 1) << "the launch value 3 shows as on";
    EXPECT_EQ(title->sound_button->pictureName(), "mainscr_sound-onn.png");
    EXPECT_TRUE(title->isTouchEnabled());
    EXPECT_EQ(title->anchorPoint(), (tw::Vec2{0.5f, 1.0f}));

    seconds(0.5);
    EXPECT_EQ(take().effects, (std::vector<std::string>{"tumblewick.mp3"}));
    // With the 0.5 s above this makes 2.1 s, just past the 2.0 s at which title_busy is cleared.
    seconds(1.6);
    EXPECT_AT(title->sound_stand, 600, 400);
    EXPECT_AT(title->sound_button, 600, 470);
    EXPECT_AT(title->play_picture, 370, 350);
    EXPECT_AT(title->play_button, 370, 450);
    EXPECT_EQ(title->title_busy, 0) << "title_set ran 2.0 s after creation";
    // The title animation ends where it began.
    seconds(2.0);
    EXPECT_AT(title->title_picture, 384, 1012);
    // 480 / 1024 is the vertical ratio of window to layout, 0.46875, so the frame must end at its
    // plain size with no stretch left over.
    EXPECT_NEAR(title->title_frame->scaleY(), 480.0f / 1024, kEps);
}

// The taps fall at about 1.0, 2.5 and 3.5 s. Creation keeps the title busy until 2.0 s and the
// replay at 2.5 s until about 4.5 s, so the middle tap alone is heard.
TEST_F(TitleTest, TheTitleReplaysOnlyWhenNotBusy) {
    HelloWorld* title = open();
    seconds(1.0);
    // Drops the title sound played on creation, so the empty list below speaks for the tap alone.
    take();
    tap(384, 900);
    EXPECT_TRUE(take().effects.empty()) << "still busy from creation";
    seconds(1.5);
    tap(384, 900);
    EXPECT_EQ(take().effects, (std::vector<std::string>{"tumblewick.mp3"}));
    EXPECT_EQ(title->title_busy, 1);
    seconds(1.0);
    tap(384, 900);
    EXPECT_TRUE(take().effects.empty()) << "busy for 2.0 s after a replay";
    // The check comes 2.5 s after the replay but 1.5 s after the ignored tap. A tap that restarted
    // the 2.0 s wait while busy would still show as busy here.
    seconds(1.5);
    EXPECT_EQ(title->title_busy, 0);
}

// One title is kept for all the steps, so each step's soundAfter has to be the next one's
// soundBefore. Switching on brings back effects at 1.0 but music at 0.5. The click is expected in
// both directions, as the list records the request to play and not how loud it was.
TEST_F(TitleTest, TheSoundSwitchSetsBothVolumesAndTheGlobal) {
    struct Step {
        int soundBefore;
        const char* picture;
        float effects, music;
        int soundAfter;
    };
    const Step steps[] = {{1, "mainscr_sound-off.png", 0, 0, 0}, {0, "mainscr_sound-onn.png", 1.0f, 0.5f, 1},
                          {1, "mainscr_sound-off.png", 0, 0, 0}};
    HelloWorld* title = open();
    seconds(2.0);
    take();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.picture);
        ASSERT_EQ(all_sound, s.soundBefore);
        tap(600, 470);
        EXPECT_EQ(take().effects, (std::vector<std::string>{"other button.mp3"}));
        EXPECT_EQ(all_sound, s.soundAfter);
        EXPECT_EQ(title->sound_button->pictureName(), s.picture);
        EXPECT_FLOAT_EQ(audio_->effectsVolume(), s.effects);
        EXPECT_FLOAT_EQ(audio_->musicVolume(), s.music);
        // The squash has to finish before the scale is read and the next step taps the same
        // button.
        seconds(0.5);
        // The button rests at the mean of the two window ratios: (0.4167 + 0.4688) / 2 is about
        // 0.4427.
        EXPECT_NEAR(title->sound_button->scaleX(), (320.0f / 768 + 480.0f / 1024) / 2, kEps) << "squashed back";
    }
}

// Two taps on the same spot must give one sound and one move. The frame counts bracket the move:
// after 56 more frames the title is still shown, and 3 frames later the dissolve is running.
TEST_F(TitleTest, PlayLeadsToCharacterSelectionOnceOneSecondLaterWithADissolve) {
    HelloWorld* title = open();
    seconds(2.5);
    take();
    tap(370, 450);
    tap(370, 450);
    EXPECT_EQ(take().effects, (std::vector<std::string>{"Play button.mp3"})) << "the first tap turns touches off";
    EXPECT_FALSE(title->isTouchEnabled());
    frames(56);
    EXPECT_EQ(shownName(), "HelloWorld");
    frames(3);
    ASSERT_NE(transition(), nullptr);
    EXPECT_EQ(transition()->kind(), Dissolve);
    EXPECT_FLOAT_EQ(transition()->duration(), 0.3f);
    // The incoming scene already counts as shown while the transition runs, so the name is the
    // same before and after the dissolve ends.
    EXPECT_EQ(shownName(), "SelectionView");
    seconds(0.4);
    EXPECT_EQ(transition(), nullptr);
    EXPECT_EQ(shownName(), "SelectionView");
}

// The two log lines are those demoClass::getInstance writes around its host call. The key leads to
// no scene change, not even one under a transition.
TEST_F(TitleTest, TheBackKeyIsTheHostsAndTheTitleStays) {
    open();
    backKey();
    frames(1);
    Recorded r = take();
    EXPECT_EQ(r.hostCalls, (std::vector<std::string>{"getInstance"}));
    EXPECT_TRUE(contains(r.logs, "Open Web View......"));
    EXPECT_TRUE(contains(r.logs, "Back Key Click"));
    EXPECT_EQ(shownName(), "HelloWorld");
    EXPECT_EQ(transition(), nullptr);
}

// --- character selection ------------------------------------------------------------

class SelectionTest : public SceneTest {
protected:
    SelectionView* open() {
        show(SelectionView::scene());
        return shown<SelectionView>();
    }
    // Looks at the layer's direct children and not deeper. The cast gives null for any other kind
    // of node, so each comparison adds 1 or 0.
    static int particles(tw::Node* layer) {
        int n = 0;
        for (tw::Node* c : layer->children()) n += dynamic_cast<tw::ParticleSystem*>(c) != nullptr;
        return n;
    }
};

TEST_F(SelectionTest, MakingItStartsTheGameOverAndTellsTheHostInOrder) {
    // Leaves a character other than 1 and a non-zero entry in each of the three flag arrays, so
    // the reset checked below can't pass just because the globals were already clear.
    all_character = 4;
    button_enable[1] = 5;
    button_enable2[3] = 2;
    button_enable3[0] = 5;
    tw::Director::instance().replaceScene(SelectionView::scene());
    frames(1);
    SelectionView* view = shown<SelectionView>();
    Recorded r = take();
    EXPECT_EQ(r.hostCalls, (std::vector<std::string>{"showMore", "showInterstitialAd", "mainScreenFalse"}));
    std::vector<std::string> steps;
    // rfind with position 0 matches at the start of the line only. Other log lines may fall
    // between these four without upsetting the order being checked.
    for (auto& l : r.logs)
        if (l == "hideMore_called.........." || l.rfind("step ", 0) == 0) steps.push_back(l);
    EXPECT_EQ(steps, (std::vector<std::string>{"hideMore_called..........", "step 1", "step 2", "step 3"}));
    for (auto& l : r.logs) EXPECT_EQ(l.find("collect?"), std::string::npos) << "no analytics hit here";
    EXPECT_EQ(all_character, 1);
    // The three flags of an index are added together, so a leftover in any array shows, such as
    // the 5 put in button_enable[1].
    for (int i = 0; i < 5; ++i) EXPECT_EQ(button_enable[i] + button_enable2[i] + button_enable3[i], 0);
    EXPECT_EQ(tw::HostBridge::instance().registrationCount(), 1u);

    // Patient 1 stands, the others wait off stage at their own heights.
    const float bodyY[4] = {300, 320, 302, 322};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_AT(view->patient_bodies[i], i == 0 ? 310 : -500, bodyY[i]);
        EXPECT_AT(view->patient_faces[i], i == 0 ? 310 : -500, 712);
        EXPECT_EQ(view->character_buttons[i]->zOrder(), 3);
    }
    EXPECT_FALSE(view->isTouchEnabled()) << "touches wait for the buttons";
    seconds(0.5);
    EXPECT_TRUE(view->isTouchEnabled());
    // Brings the time run since the first frame to 1.7 s, which the blink check below subtracts
    // again.
    seconds(1.2);
    const float homeY[4] = {900, 680, 460, 240};
    for (int i = 0; i < 4; ++i) EXPECT_AT(view->character_buttons[i], 600, homeY[i]);

    // Every face blinks: 4 s open, then five frames of 0.1 s.
    seconds(4.55 - 1.7);
    // About 4.55 s in, the fifth picture is showing both on the patient on stage and on one
    // waiting off it, so the blink doesn't depend on being shown.
    EXPECT_EQ(view->patient_faces[0]->pictureName(), "char1_blk_5.png");
    EXPECT_EQ(view->patient_faces[3]->pictureName(), "char4_blk_5.png");
}

// all_character counts from 1 while previous_index and current_index count from 0: tapping the
// third button gives 3, 0 and 2.
TEST_F(SelectionTest, ASwapIgnoresEveryTouchUntilItHasSettled) {
    SelectionView* view = open();
    seconds(2.0);
    take();
    tap(600, 460);  // patient 3
    Recorded r = take();
    EXPECT_EQ(r.effects, (std::vector<std::string>{"other button.mp3", "Goggles Change.m4a"}));
    EXPECT_EQ(view->swap_busy, 1);
    EXPECT_EQ(all_character, 3);
    EXPECT_EQ(view->previous_index, 0);
    EXPECT_EQ(view->current_index, 2);
    ASSERT_NE(view->star_particle, nullptr);
    EXPECT_EQ(view->star_particle->zOrder(), 10);
    // The burst appears where the tapped button stands, not where the patient does.
    EXPECT_AT(view->star_particle, 600, 460);
    EXPECT_EQ(particles(view), 1);

    // Within the busy window: other buttons, the back arrow and the patient do nothing.
    for (auto [x, y] : {std::pair{600.0f, 680.0f}, {120.0f, 820.0f}, {310.0f, 300.0f}}) {
        tap(x, y);
        EXPECT_TRUE(take().effects.empty());
    }
    EXPECT_EQ(all_character, 3);
    EXPECT_EQ(shownName(), "SelectionView");

    // Three frames are taken off for the three ignored taps, so this looks about 1 s after the
    // swap began. By then the old patient is off stage; the new one is checked half a second
    // later, once swap_busy is back to 0.
    seconds(1.0 - 3.0 / 60);
    EXPECT_AT(view->patient_faces[0], -500, 712);
    EXPECT_AT(view->patient_bodies[0], -500, 300);
    seconds(0.5);
    EXPECT_EQ(view->swap_busy, 0);
    EXPECT_AT(view->patient_faces[2], 310, 712);
    EXPECT_AT(view->patient_bodies[2], 310, 302);
    EXPECT_EQ(view->patient_faces[2]->zOrder(), 1);
    EXPECT_EQ(view->patient_bodies[2]->zOrder(), 1);

    // The button of the patient shown does nothing; another swap adds a second burst.
    tap(600, 460);
    EXPECT_TRUE(take().effects.empty());
    seconds(0.5);
    tap(600, 240);
    EXPECT_EQ(all_character, 4);
    EXPECT_EQ(view->previous_index, 2);
    // The first burst is still a child of the layer, so a swap adds to the count and doesn't
    // replace the earlier one.
    EXPECT_EQ(particles(view), 2);
}

// The key is pressed while the swap is still busy. It must win over the swap: the title comes
// without a transition, and all_character keeps the value the tap had already set.
TEST_F(SelectionTest, TheBackKeyDuringASwapShowsTheTitleAtOnceAndDropsTheSelector) {
    open();
    seconds(2.0);
    tap(600, 680);
    take();
    backKey();
    frames(1);
    EXPECT_EQ(shownName(), "HelloWorld");
    EXPECT_EQ(transition(), nullptr);
    EXPECT_TRUE(contains(take().logs, "Tested OK"));
    EXPECT_EQ(all_character, 2) << "the new choice stays";
    // Two further frames let the replaced selector go before the count is read; it held one
    // registration while shown.
    frames(2);
    EXPECT_EQ(tw::HostBridge::instance().registrationCount(), 0u) << "the title registers nothing";
    // Longer than a whole swap, so a callback that had outlived the selector would have run by
    // now.
    seconds(2.0);
    EXPECT_EQ(shownName(), "HelloWorld") << "the swap's callbacks went with the scene";
}

// Face and body both start the 0.5 s jump before the move, and the arrow moves at once. An after
// of 0 therefore skips the waiting checks and expects the transition straight after the tap.
TEST_F(SelectionTest, ThePatientLeadsToPhaseSelectionAndTheArrowBackToTheTitle) {
    struct Case {
        const char* what;
        float x, y;
        const char* effect;
        const char* to;
        float after;
    };
    const Case cases[] = {{"face", 310, 712, "Play button.mp3", "Phase_Select", 0.5f},
                          {"body", 310, 200, "Play button.mp3", "Phase_Select", 0.5f},
                          {"back arrow", 120, 820, "other button.mp3", "HelloWorld", 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectionView* view = open();
        seconds(2.0);
        take();
        tap(c.x, c.y);
        Recorded r = take();
        ASSERT_FALSE(r.sounds.empty());
        // The stop has to come before the tap's own sound, or it would cut that sound off as well.
        EXPECT_EQ(r.sounds.front().text("op"), "stop_all_effects");
        EXPECT_EQ(r.effects, (std::vector<std::string>{c.effect}));
        if (c.after > 0) {
            EXPECT_FALSE(view->isTouchEnabled());
            EXPECT_EQ(view->patient_faces[0]->numberOfRunningActions(), 1u) << "the blink stopped, the jump runs";
            // For 0.5 s this is 30 - 2 = 28 frames with no transition yet; the 2 frames after it
            // complete the 30.
            frames(static_cast<int>(c.after * 60) - 2);
            EXPECT_EQ(transition(), nullptr);
            frames(2);
        }
        ASSERT_NE(transition(), nullptr);
        EXPECT_EQ(transition()->kind(), TileWaveToBottomLeft);
        EXPECT_FLOAT_EQ(transition()->duration(), 0.5f);
        EXPECT_EQ(shownName(), c.to);
        // Outlasts the 0.5 s transition, so the next case doesn't open its scene in the middle of
        // one.
        seconds(0.6);
    }
}

// --- phase selection ----------------------------------------------------------------

class PhaseSelectTest : public SceneTest {
protected:
    Phase_Select* open() {
        show(Phase_Select::scene());
        return shown<Phase_Select>();
    }
};

// Where a button comes to rest, how long its flight takes once the common 0.5 s delay is over, and
// the scene it opens. Both the fly-in and the press test read this table, so a changed layout is
// corrected here once.
struct PhaseButtonCase {
    float x, y, seconds;
    const char* scene;
};
constexpr PhaseButtonCase kPhaseButtons[5] = {{140, 650, 0.6f, "Phase1_View"},
                                              {380, 650, 0.8f, "Phase2_View"},
                                              {620, 650, 1.0f, "Phase3_View"},
                                              {250, 350, 1.4f, "Phase4_View"},
                                              {510, 350, 1.2f, "Design"}};

TEST_F(PhaseSelectTest, MakingItReportsTheScreenAndTheButtonsFlyInAndHop) {
    tw::Director::instance().replaceScene(Phase_Select::scene());
    frames(1);
    Phase_Select* view = shown<Phase_Select>();
    Recorded r = take();
    EXPECT_EQ(r.hostCalls, (std::vector<std::string>{"showMore", "mainScreenFalse"}));
    int hits = 0;
    // A hit that has no endpoint to go to is logged with its URL, so the screen name in the query
    // can be counted in the logs. One is required: a second would report the visit twice.
    for (auto& l : r.logs) hits += l.find("&cd=PhaseSelect&") != std::string::npos;
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(tw::HostBridge::instance().registrationCount(), 1u);
    EXPECT_TRUE(view->isTouchEnabled());
    // At x = 1000 the buttons wait beyond the right edge of the 768 wide layout.
    for (int i = 0; i < 5; ++i) EXPECT_AT(view->phase_buttons[i], 1000, 1000);

    // Each comes to rest when its flight ends; the fifth lands before the fourth.
    const double start = 1.0 / 60;
    // Time run so far, counting the first frame. Each pass steps only the difference to its own
    // target: the first goes to 0.5 + 0.6 + 2/60, about 1.133 s, and so runs about 1.117 s.
    double now = start;
    for (int i : {0, 1, 2, 4, 3}) {
        SCOPED_TRACE(i);
        seconds(0.5 + kPhaseButtons[i].seconds + 2.0 / 60 - now);
        now = 0.5 + kPhaseButtons[i].seconds + 2.0 / 60;
        EXPECT_AT(view->phase_buttons[i], kPhaseButtons[i].x, kPhaseButtons[i].y);
        EXPECT_EQ(view->phase_buttons[i]->numberOfRunningActions(), 0u);
        // The fifth rests at 0.5 + 1.2 = 1.7 s and the fourth at 1.9 s, which is why the loop
        // visits index 4 before 3.
        if (i == 4) {
            EXPECT_EQ(view->phase_buttons[3]->numberOfRunningActions(), 1u) << "4 is still flying";
        }
    }
    // Every 5 s the five hop one after another, a tenth of a second apart.
    seconds(5.0 + 0.1 - now + 1.0 / 120);
    // The clock stands half a frame past 5.1 s, so rounding can't leave it just short of the first
    // hop. The next 0.4 s starts the other four while the first is still in the air.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(view->phase_buttons[i]->numberOfRunningActions(), i == 0 ? 1u : 0u);
    seconds(0.4);
    EXPECT_EQ(view->jump_step, 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(view->phase_buttons[i]->numberOfRunningActions(), 1u);
    // Lets all the hops finish; each must land exactly where it took off, or the buttons would
    // drift with every round.
    seconds(1.2);
    for (int i = 0; i < 5; ++i) EXPECT_AT(view->phase_buttons[i], kPhaseButtons[i].x, kPhaseButtons[i].y);
}

TEST_F(PhaseSelectTest, APhaseButtonSquashesFreezesTheScreenAndHidesMoreAppsAfterAFifth) {
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(kPhaseButtons[i].scene);
        Phase_Select* view = open();
        seconds(2.0);
        take();
        tap(kPhaseButtons[i].x, kPhaseButtons[i].y);
        EXPECT_EQ(take().effects, (std::vector<std::string>{"other button.mp3"}));
        EXPECT_FALSE(view->isTouchEnabled());
        EXPECT_LT(view->phase_buttons[i]->scaleX(), 0.1f) << "grows back from nothing";
        // Taps the next button along, wrapping from the fifth to the first, while the first press
        // is still pending.
        tap(kPhaseButtons[(i + 1) % 5].x, kPhaseButtons[(i + 1) % 5].y);
        EXPECT_TRUE(take().effects.empty()) << "one press per visit";
        // The wait is bracketed: no host call within 8 frames of the second tap, and the new phase
        // already made 3 frames later.
        frames(8);
        EXPECT_TRUE(take().hostCalls.empty());
        frames(3);
        Recorded r = take();
        // The phase comes in under the tile wave, first telling the host to hide its
        // more-apps button.
        ASSERT_FALSE(r.hostCalls.empty());
        // The order matters here and not the whole list, so whatever calls come after the first
        // are left open.
        EXPECT_EQ(r.hostCalls.front(), "hideMore");
        EXPECT_EQ(shownName(), kPhaseButtons[i].scene);
        ASSERT_NE(transition(), nullptr);
        EXPECT_EQ(transition()->kind(), TileWaveToBottomLeft);
        EXPECT_FLOAT_EQ(transition()->duration(), 0.3f);
    }
}

TEST_F(PhaseSelectTest, BackGoesToCharacterSelectionAndTheBackKeyWinsThePendingMove) {
    Phase_Select* view = open();
    seconds(2.0);
    tap(120, 870);
    EXPECT_FALSE(view->isTouchEnabled());
    // The arrow's move comes at 0.3 s, 18 frames: none after 16, running after 18.
    frames(16);
    EXPECT_EQ(transition(), nullptr);
    frames(2);
    ASSERT_NE(transition(), nullptr);
    EXPECT_EQ(transition()->kind(), TileWaveToBottomLeft);
    EXPECT_FLOAT_EQ(transition()->duration(), 0.3f);
    EXPECT_EQ(shownName(), "SelectionView");

    open();
    seconds(2.0);
    // Presses the fourth phase button and leaves its move pending, so the back key arrives before
    // the fifth of a second is up.
    tap(250, 350);
    take();
    backKey();
    frames(1);
    EXPECT_EQ(shownName(), "SelectionView");
    EXPECT_EQ(transition(), nullptr);
    // Runs well past the time the pending move was due, so the missing hideMore shows it was
    // dropped and not merely late.
    seconds(0.5);
    Recorded r = take();
    EXPECT_TRUE(contains(r.logs, "Tested OK"));
    EXPECT_FALSE(contains(r.hostCalls, "hideMore")) << "the pending phase call went with its scene";
}

}  // namespace
}  // namespace scenes::test
