// The paint studio on the simulated clock with the software renderer, so that painted
// and erased pixels can be read back from the canvas: what its making lays out, what
// fingers paint, what the panels choose, and how stickers are placed, dragged, pinched
// and cleared.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>

#include "design/Design.h"
#include "design/PaintColours.h"
#include "design/StickerPinch.h"
#include "design/StrokePath.h"
#include "engine/render/PixmanRenderer.h"
#include "engine/scene/RenderTexture.h"
#include "kit/ZorImage.h"
#include "kit/ZorLayer.h"
#include "kit/ui/ZorButton.h"
#include "kit/ui/ZorButtonImage.h"
#include "kit/ui/ZorScrollview.h"
#include "scenes/SceneFixture.h"
#include "screens/SelectionView.h"

namespace scenes::test {
namespace {

using tw::TouchPhase;

// Plays the Design scene through the touch dispatcher or by calling its menu handlers directly,
// then checks its fields, its nodes, the recorded sounds and the canvas pixels. Touch helpers take
// page points, which at() turns into points of the 320 by 480 window. A test that needs a settled
// scene starts with open(), which also empties the recordings, so a later take() returns what the
// test itself caused. The strip pointers, the tap point, the sound switch and the random sequence
// are globals shared with the scene, so the order of steps within a test matters.
constexpr float kEps = 1e-3f;
// The mean of the horizontal and vertical page-to-window factors, 0.4167 and 0.4688, so about
// 0.4427. A pinched sticker's scale is held between this and twice this.
const float kMean = (320.0f / 768 + 480.0f / 1024) / 2;

class DesignTest : public SceneTest {
protected:
    // The renderer goes in after the base set-up and before a scene is shown, so the canvas is
    // painted in memory from its first dab and pixelAt can read it.
    void SetUp() override {
        SceneTest::SetUp();
        tw::Director::instance().setRenderer(std::make_unique<tw::PixmanRenderer>());
    }
    // The wait outlasts the one-second slide, and take() then throws away what making the scene
    // recorded. A test about the making itself must call show() instead.
    Design* open() {
        show(Design::scene());
        Design* d = shown<Design>();
        seconds(1.1);  // the colour strips have slid in
        take();
        return d;
    }

    // The canvas pixel (premultiplied a8r8g8b8) under a page point.
    uint32_t canvasAt(Design* d, float x, float y) const {
        // Window points count up from the bottom and canvas rows count down from the top, hence
        // 480 - y. At a content scale of 2, a window y of 240 reads row 480.
        const tw::Vec2 p = at(x, y);
        const float scale = tw::Director::instance().contentScale();
        return d->canvas->pixelAt(static_cast<int>(p.x * scale), static_cast<int>((480 - p.y) * scale));
    }
    // The value is unsigned, so the shift brings in zeros and the top byte needs no mask. The
    // colour bytes are premultiplied: full red at half cover reads about 128, so a colour says
    // little without its alpha.
    static int alpha(uint32_t p) { return static_cast<int>(p >> 24); }
    static int red(uint32_t p) { return static_cast<int>((p >> 16) & 0xff); }
    static int green(uint32_t p) { return static_cast<int>((p >> 8) & 0xff); }
    static int blue(uint32_t p) { return static_cast<int>(p & 0xff); }

    // One event of fingers 1, 2, ... at page points.
    void fingers(TouchPhase phase, std::initializer_list<tw::Vec2> pagePoints) {
        std::vector<int> ids;
        std::vector<tw::Vec2> points;
        for (tw::Vec2 p : pagePoints) {
            // The id is the size before the push plus one, so ids start at 1 in argument order. A
            // finger must keep its place in the list from one event to the next.
            ids.push_back(static_cast<int>(ids.size()) + 1);
            points.push_back(at(p.x, p.y));
        }
        tw::Director::instance().touchDispatcher().handleTouchesInPoints(phase, ids, points);
    }
    // One Moved event carries the whole distance, so the dabs between the two ends are the scene's
    // own work. Ended comes at the same point and adds no length.
    void stroke(float x0, float y0, float x1, float y1) {
        touch(TouchPhase::Began, x0, y0);
        touch(TouchPhase::Moved, x1, y1);
        touch(TouchPhase::Ended, x1, y1);
    }
    // The release point a scrolling-menu tap would have left.
    static void tapPoint(float x, float y) {
        // The sticker handlers start a new sticker at this global point. A test that calls them
        // directly must set it first, and it stays set for the calls that follow.
        getposX = at(x, y).x;
        getposY = at(x, y).y;
    }
};

// --- making -----------------------------------------------------------------------

TEST_F(DesignTest, MakingLaysTheStudioOutInItsDrawingOrderAndTellsTheHost) {
    // Set before the scene is made, because the making picks the character and its pictures from
    // this global.
    all_character = 3;
    show(Design::scene(), true);
    Design* d = shown<Design>();
    ASSERT_NE(d, nullptr);
    Recorded r = take();
    EXPECT_EQ(r.hostCalls, (std::vector<std::string>{"showInterstitialAd", "mainScreenFalse"}));
    int hits = 0;
    // Adds one for each log line with the screen's name in it, so the check below also catches a
    // visit reported twice.
    for (auto& l : r.logs) hits += l.find("&cd=Design&") != std::string::npos;
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(tw::HostBridge::instance().registrationCount(), 1u);
    EXPECT_TRUE(d->isTouchEnabled());
    EXPECT_EQ(d->touchMode(), tw::TouchMode::AllAtOnce);
    EXPECT_TRUE(d->isKeypadEnabled());

    EXPECT_EQ(d->character, 3);
    EXPECT_EQ(d->patient_body->pictureName(), "char3_body.png");
    EXPECT_NEAR(d->patient_face->position().y, at(0, 760).y, kEps);
    EXPECT_EQ((std::vector<int>(d->paint_colour, d->paint_colour + 3)), (std::vector<int>{38, 43, 26}));
    EXPECT_EQ((std::vector<int>(d->rainbow_colour, d->rainbow_colour + 3)), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(d->sticker_count, 0);
    EXPECT_EQ(d->touch_mode, 1);

    // The canvas covers the window and starts see-through.
    EXPECT_EQ(d->canvas->sizeInPoints(), (tw::Size{320, 480}));
    EXPECT_EQ(d->canvas->position(), (tw::Vec2{160, 240}));
    EXPECT_EQ(alpha(canvasAt(d, 384, 600)), 0);
    EXPECT_EQ(d->brush->zOrder(), -1);
    // The brush starts in the rainbow's first colour although paint_colour already holds 38, 43,
    // 26. The first painting test relies on this when it looks for red.
    EXPECT_EQ(d->brush->color(), (tw::Color3B{255, 0, 0}));

    // Paint lies over the patient and under every panel, the top bar and the stickers.
    const auto& kids = d->children();
    // Gives a node's index among the children. A node that is no child gets the list's size, so it
    // fails against a later entry that is one.
    auto place = [&](tw::Node* n) { return std::find(kids.begin(), kids.end(), n) - kids.begin(); };
    const std::vector<tw::Node*> order = {d->brush,
                                          d->road_a,
                                          d->road_b,
                                          d->background,
                                          d->bad_picture,
                                          d->patient_layer,
                                          d->canvas,
                                          d->main_panel,
                                          d->bottom_panel,
                                          d->home_picture,
                                          d->share_action_menu,
                                          Paint1_Button_Panel_Menu,
                                          Paint2_Button_Panel_Menu,
                                          d->panel_menu,
                                          Brush_Button_Panel_Menu,
                                          Buttons_Button_Panel_Menu,
                                          Stickers_Button_Panel_Menu,
                                          d->settings_button};
    for (size_t i = 1; i < order.size(); ++i) EXPECT_LT(place(order[i - 1]), place(order[i])) << i;
    for (ZorImage* b : {d->settings_button, d->menu_button, d->sound_button, d->share_button, d->next_button,
                        d->previous_button})
        EXPECT_EQ(b->zOrder(), 5);

    // Only the colour strips are shown, sliding in from the left over a second.
    EXPECT_TRUE(Paint1_Button_Panel_Menu->menu->isVisible());
    EXPECT_TRUE(Paint2_Button_Panel_Menu->menu->isVisible());
    // Being hidden and refusing touches are two separate settings of a strip, and a closed strip
    // needs both, or it could still take taps meant for the canvas.
    for (ZorScroll* p : {Brush_Button_Panel_Menu, Buttons_Button_Panel_Menu, Stickers_Button_Panel_Menu}) {
        EXPECT_FALSE(p->menu->isVisible());
        EXPECT_TRUE(p->touchOffFlag);
    }
    // This must be read before time moves on: the strip starts nearly a window's width to the
    // left, and 1.05 s later it rests at 0.
    EXPECT_LT(Paint2_Button_Panel_Menu->position().x, -300);
    seconds(1.05);
    EXPECT_NEAR(Paint2_Button_Panel_Menu->position().x, 0, kEps);
    // Tinting the pencils went through the pencil colour; the tinted ones take no taps.
    EXPECT_EQ(d->swatch_items[2]->color(), (tw::Color3B{235, 0, 0}));
    EXPECT_FALSE(d->swatch_items[2]->isEnabled());
    // Index 2 is the third pencil, so its outline carries the tag 2000 + 3.
    EXPECT_EQ(d->swatch_overlay_items[2]->tag(), 2003);
}

// The second visit makes its strips while the first may still exist, so a scene that goes away may
// null a global only if it still points to its own strip. Otherwise the old scene would wipe the
// new one's pointers, which the first check after the second show would catch.
TEST_F(DesignTest, LeavingClearsTheStripGlobalsButNotANewerVisitsOnes) {
    open();
    // Kept as an address to compare with; the strip may be gone after the next show(), so it must
    // not be dereferenced then.
    ZorScroll* first = Brush_Button_Panel_Menu;
    ASSERT_NE(first, nullptr);
    show(Design::scene());
    frames(2);
    EXPECT_NE(Brush_Button_Panel_Menu, nullptr);
    EXPECT_NE(Brush_Button_Panel_Menu, first);
    show(SelectionView::scene());
    frames(2);
    EXPECT_EQ(Brush_Button_Panel_Menu, nullptr);
    EXPECT_EQ(Paint1_Button_Panel_Menu, nullptr);
}

// --- painting ---------------------------------------------------------------------

TEST_F(DesignTest, AFingerGoingDownPaintsAboveItsLineAndNotOverTheStrips) {
    Design* d = open();
    // The centre must be nearly opaque, while a point 60 page points higher must be untouched,
    // which bounds the size of a dab.
    tap(300, 600);
    EXPECT_GT(alpha(canvasAt(d, 300, 600)), 200);
    EXPECT_GT(red(canvasAt(d, 300, 600)), 200);
    EXPECT_EQ(green(canvasAt(d, 300, 600)), 0);
    EXPECT_EQ(alpha(canvasAt(d, 300, 660)), 0) << "one dab, not a stroke";
    // At 290 the finger is below the line (and over no strip item).
    tap(700, 290);
    EXPECT_EQ(alpha(canvasAt(d, 700, 290)), 0);
    // The finger painted nothing but its position is still logged. The text must match the log to
    // the digit, so it is built from the same at() values with the six decimals of std::to_string.
    Recorded r = take();
    EXPECT_TRUE(
        contains(r.logs, "X==" + std::to_string(at(700, 290).x) + " ," + std::to_string(at(700, 290).y)));
}

TEST_F(DesignTest, AMovePaintsItsDabsAlongTheWayAndAStrokeDippingBelowTheLineStopsThere) {
    Design* d = open();
    touch(TouchPhase::Began, 150, 700);
    touch(TouchPhase::Moved, 450, 700);
    // Thirteen samples, both ends included; steps of 25 are exact in a float, so the loop does
    // reach 450. They lie about 10.4 window points apart, so a stroke drawn only at its ends would
    // fail.
    for (float x = 150; x <= 450; x += 25) EXPECT_GT(alpha(canvasAt(d, x, 700)), 200) << x;
    EXPECT_EQ(alpha(canvasAt(d, 300, 760)), 0);
    EXPECT_EQ(alpha(canvasAt(d, 500, 700)), 0);
    // The same place again: nothing more.
    const uint32_t before = canvasAt(d, 300, 700);
    touch(TouchPhase::Moved, 450, 700);
    EXPECT_EQ(canvasAt(d, 300, 700), before);
    // Below 200 this event draws nothing; the next one, back above, does.
    touch(TouchPhase::Moved, 450, 150);
    EXPECT_EQ(alpha(canvasAt(d, 450, 400)), 0);
    touch(TouchPhase::Moved, 450, 400);
    // Paint at 300 shows that this stroke ran from the skipped point at 150 to 400. Had the
    // previous point stayed at the last drawn one, 700, the path would have ended above 300. So an
    // event that draws nothing still moves the previous point.
    EXPECT_GT(alpha(canvasAt(d, 450, 300)), 200);
    touch(TouchPhase::Ended, 450, 400);
    EXPECT_EQ(d->top_bar_hidden, 0);
    EXPECT_TRUE(d->settings_button->isVisible());
}

TEST_F(DesignTest, StrokeDabsAreOneWindowPointApartFromThePreviousPointToTheCurrent) {
    struct Case {
        tw::Point current, previous;
        int count;
        tw::Point first, last;
    };
    // Each case gives the current point first and the previous one second, while the dabs run from
    // previous to current. Ten points give eleven dabs because both ends count, yet no length at
    // all gives none. The previous point itself gets a dab only when the length is whole.
    const Case cases[] = {
        {{0, 0}, {0, 0}, 0, {}, {}},
        {{10, 0}, {0, 0}, 11, {0, 0}, {10, 0}},
        // 3.5 points: i = 3, 2, 1, 0; the first 3/3.5 of the way back.
        {{3.5f, 0}, {0, 0}, 4, {0.5f, 0}, {3.5f, 0}},
        {{0, 480}, {0, 0}, 481, {0, 0}, {0, 480}},
        // A finger said to be millions of points away draws its last dabs only.
        {{1e9f, 0}, {0, 0}, StrokePath::kMaxDabs, {1e9f - (StrokePath::kMaxDabs - 1), 0}, {1e9f, 0}},
        {{NAN, 0}, {0, 0}, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const StrokePath path(c.current, c.previous);
        ASSERT_EQ(path.count(), c.count);
        if (c.count == 0) continue;
        // The tolerance grows with the expected value: near 1e9 neighbouring floats are 64 apart,
        // so the first dab of the far stroke cannot be placed to a thousandth.
        EXPECT_NEAR(path.dab(0).x, c.first.x, 1e-3f * std::max(1.0f, std::fabs(c.first.x)));
        EXPECT_NEAR(path.dab(c.count - 1).x, c.last.x, 1e-3f);
        EXPECT_NEAR(path.dab(c.count - 1).y, c.last.y, 1e-3f);
        // Comparing dabs 1 and 2 needs at least three of them, and the far case is left out
        // because floats of that size cannot hold a spacing of one point.
        if (c.count > 2 && c.current.x < 1e6f) {
            EXPECT_NEAR(path.dab(1).distance(path.dab(2)), 1.0f, 1e-3f);
        }
    }
}

TEST_F(DesignTest, TheEraserLeavesTheCanvasTransparentAndAnotherBrushPaintsAgain) {
    Design* d = open();
    stroke(150, 700, 450, 700);
    ASSERT_GT(alpha(canvasAt(d, 300, 700)), 200);

    d->Paint1_Menu_Touch(d->swatch_overlay_items[0]);
    // With these factors the result is the canvas times one minus the brush's alpha: an opaque
    // brush pixel leaves 0 and a half-opaque one leaves half. The brush's colour plays no part.
    EXPECT_EQ(d->brush->blendFunc(), (tw::BlendFunc{tw::gl::ZERO, tw::gl::ONE_MINUS_SRC_ALPHA}));
    stroke(150, 700, 450, 700);
    // The stroke's two ends, 150 and 450, are not sampled, as fewer dabs overlap there. In between
    // the whole pixel must be 0, since colour left behind under zero alpha would be wrong in a
    // premultiplied canvas.
    for (float x = 175; x <= 425; x += 25) EXPECT_EQ(canvasAt(d, x, 700), 0u) << x;

    // The brush in use again keeps the eraser; a different one paints, in the pencil colour.
    d->Brush_Menu_Touch(d->brush_items[0]);
    EXPECT_EQ(d->brush->blendFunc().src, tw::gl::ZERO);
    d->Brush_Menu_Touch(d->brush_items[2]);
    // The usual blend for premultiplied pictures: the brush is added over what its alpha leaves of
    // the canvas.
    EXPECT_EQ(d->brush->blendFunc(), (tw::BlendFunc{tw::gl::ONE, tw::gl::ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(d->brush->pictureName(), "Main_Brush_3.png");
    EXPECT_EQ(d->brush->contentSize(), d->brush_items[2]->contentSize()) << "the whole new picture";
    // Coming back from the eraser, the brush takes paint_colour, not the red it had when the scene
    // opened.
    EXPECT_EQ(d->brush->color(), (tw::Color3B{38, 43, 26}));
    tap(300, 700);
    EXPECT_GT(alpha(canvasAt(d, 300, 700)), 200);
    EXPECT_NEAR(red(canvasAt(d, 300, 700)), 38, 2);
}

TEST_F(DesignTest, ThePencilsColourTheBrushAndHop) {
    Design* d = open();
    struct Case {
        int item;
        tw::Color3B colour;
        int rainbow;
    };
    // The cases build on one another in a single scene. Items count from 1: item 2 starts the
    // rainbow and item 1 is the eraser, and both keep the colour of the case before them (89, 100,
    // 0 and 38, 43, 26). A pencil chosen after the rainbow must switch it off again.
    const Case cases[] = {{7, {208, 28, 112}, 0}, {3, {235, 0, 0}, 0},   {4, {89, 100, 0}, 0},
                          {2, {89, 100, 0}, 1},   {24, {38, 43, 26}, 0}, {1, {38, 43, 26}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Read anew for each case while the pencil is at rest. The outline is measured against the
        // same height, so the two must hop together.
        const tw::Vec2 home = d->swatch_items[c.item - 1]->position();
        d->Paint1_Menu_Touch(d->swatch_overlay_items[c.item - 1]);
        EXPECT_EQ(d->brush->color(), c.colour);
        EXPECT_EQ(d->rainbow_on, c.rainbow);
        // 0.075 s falls within the hop, and 0.275 s in all is after its end. The next case
        // therefore starts with still pencils.
        seconds(0.075);
        EXPECT_GT(d->swatch_items[c.item - 1]->position().y, home.y + 1);
        EXPECT_GT(d->swatch_overlay_items[c.item - 1]->position().y, home.y + 1);
        seconds(0.2);
        EXPECT_NEAR(d->swatch_items[c.item - 1]->position().y, home.y, kEps);
    }
}

TEST_F(DesignTest, TheRainbowWalksRoundTheColourCubeOneStepADab) {
    int colour[3] = {255, 0, 0};
    int phase = 1;
    const struct {
        // The steps are totals from the start, since done carries over from mark to mark. Each
        // edge of the cube takes 255 steps, and six edges make 1530, back at red in phase 1. The
        // phase changes on the very step that reaches a corner, so at 255 it is already 2.
        int steps;
        int r, g, b, phase;
    } marks[] = {{255, 255, 0, 255, 2}, {510, 0, 0, 255, 3},    {765, 0, 255, 255, 4},
                 {1020, 0, 255, 0, 5},  {1275, 255, 255, 0, 6}, {1530, 255, 0, 0, 1}};
    int done = 0;
    for (const auto& m : marks) {
        for (; done < m.steps; ++done) PaintColours::rainbow_step(colour, phase);
        EXPECT_EQ(colour[0], m.r) << m.steps;
        EXPECT_EQ(colour[1], m.g) << m.steps;
        EXPECT_EQ(colour[2], m.b) << m.steps;
        EXPECT_EQ(phase, m.phase) << m.steps;
    }

    // In the scene: a tap right after choosing it paints in the pencil colour; a stroke
    // of 10 points takes 11 steps; the walk outlives a change of colour.
    Design* d = open();
    d->Paint1_Menu_Touch(d->swatch_overlay_items[1]);
    tap(300, 700);
    EXPECT_NEAR(red(canvasAt(d, 300, 700)), 38, 2);
    const tw::Vec2 a = at(300, 800);
    touch(TouchPhase::Began, 300, 800);
    // Sent in window points rather than page points so that the length is exactly 10. That gives
    // 11 dabs and 11 steps, which take blue from 0 to 11 on the first edge.
    tw::Director::instance().touchDispatcher().handleTouchesInPoints(TouchPhase::Moved, {1},
                                                                     {{a.x + 10, a.y}});
    touch(TouchPhase::Ended, 300, 800);
    EXPECT_EQ((std::vector<int>(d->rainbow_colour, d->rainbow_colour + 3)), (std::vector<int>{255, 0, 11}));
    EXPECT_EQ(d->brush->color(), (tw::Color3B{255, 0, 11}));
    // An ordinary pencil in between and then the rainbow again: the walk must go on from blue 11
    // and not restart at red.
    d->Paint1_Menu_Touch(d->swatch_overlay_items[5]);
    d->Paint1_Menu_Touch(d->swatch_overlay_items[1]);
    EXPECT_EQ(d->rainbow_colour[2], 11);
}

// --- panels -----------------------------------------------------------------------

TEST_F(DesignTest, PanelButtonsShowOneStripAtATimeAndTheirTapsPaintNothing) {
    Design* d = open();
    struct Case {
        float y;
        ZorScroll** shown;
    };
    // The height picks the button in the panel menu. The scene opens on the colour strips, so they
    // come last, which makes every case a real change.
    const Case cases[] = {{675, &Brush_Button_Panel_Menu},
                          {570, &Buttons_Button_Panel_Menu},
                          {464, &Stickers_Button_Panel_Menu},
                          {781, &Paint2_Button_Panel_Menu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        tap(640, c.y);
        EXPECT_EQ(take().effects, (std::vector<std::string>{"other button.mp3"}));
        EXPECT_EQ(alpha(canvasAt(d, 640, c.y)), 0) << "the panel menu keeps its taps";
        seconds(1.05);
        for (ZorScroll* p : {Paint1_Button_Panel_Menu, Paint2_Button_Panel_Menu, Brush_Button_Panel_Menu,
                             Buttons_Button_Panel_Menu, Stickers_Button_Panel_Menu}) {
            // The colour panel is made of two strips that open and close together, so choosing
            // Paint2 must show Paint1 as well.
            const bool open =
                p == *c.shown || (*c.shown == Paint2_Button_Panel_Menu && p == Paint1_Button_Panel_Menu);
            EXPECT_EQ(p->menu->isVisible(), open);
            EXPECT_EQ(p->touchOffFlag, !open);
            if (open) {
                EXPECT_NEAR(p->position().x, 0, kEps);
            }
        }
    }
    // A real tap on a pencil reaches the outline strip above it.
    const tw::Vec2 pencil =
        Paint2_Button_Panel_Menu->menu->convertToWorldSpace(d->swatch_overlay_items[6]->position());
    tw::Director::instance().touchDispatcher().handleTouchesInPoints(TouchPhase::Began, {1}, {pencil});
    // The press and the release fall in different frames, as they would with a real finger.
    frames(1);
    tw::Director::instance().touchDispatcher().handleTouchesInPoints(TouchPhase::Ended, {1}, {pencil});
    EXPECT_EQ(d->brush->color(), (tw::Color3B{208, 28, 112}));
}

TEST_F(DesignTest, TheVoiceLinesComeFromTheGamesRandomSequence) {
    Design* d = open();
    int fantastic = 0, awesome = 0, great = 0;
    for (long seed = 1; seed <= 40; ++seed) {
        // The generator is seeded twice: once to see the number the handler is about to draw, and
        // once to rewind so that the handler draws it. This holds only while the first lrand48
        // call in the handler decides the voice line; another draw before it would shift the
        // sequence.
        srand48(seed);
        const bool wantFantastic = lrand48() % 5 == 1;
        srand48(seed);
        d->Paint1_Menu_Touch(d->swatch_overlay_items[4]);
        EXPECT_EQ(contains(take().effects, "fantastic colours.mp3"), wantFantastic) << seed;
        fantastic += wantFantastic;

        srand48(seed);
        const bool wantAwesome = lrand48() % 2 == 1;
        srand48(seed);
        d->Brush_Menu_Touch(d->brush_items[0]);
        EXPECT_EQ(contains(take().effects, "aha its awesome.mp3"), wantAwesome) << seed;
        awesome += wantAwesome;

        srand48(seed);
        d->Stickers_Menu_Touch(d->clip_art_items_2[0]);
        Recorded r = take();
        ASSERT_FALSE(r.sounds.empty());
        // Effects still playing must be stopped before the handler starts its own, or the stop
        // would silence the new sound too.
        EXPECT_EQ(r.sounds.front().text("op"), "stop_all_effects");
        EXPECT_EQ(contains(r.effects, "great.mp3"), wantFantastic) << seed;
        great += contains(r.effects, "great.mp3");
    }
    // Both outcomes must turn up among the 40 seeds; otherwise the comparisons above would hold
    // for a handler that never speaks or always does.
    EXPECT_GT(fantastic, 0);
    EXPECT_LT(fantastic, 40);
    EXPECT_GT(awesome, 0);
    EXPECT_LT(awesome, 40);
    // The praise for a sticker follows the same rule as the one for a colour, a remainder of 1 out
    // of 5, and each seed is shared, so the totals must agree.
    EXPECT_EQ(great, fantastic);
}

// --- stickers ---------------------------------------------------------------------

TEST_F(DesignTest, AStickerFliesFromItsButtonToThePictureAndTheNewestIsChosen) {
    Design* d = open();
    tapPoint(180, 160);
    d->Buttons_Menu_Touch(d->clip_art_items_1[1]);
    ASSERT_EQ(d->sticker_count, 1);
    tw::Node* first = d->childByTag(999999);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, d->newest_sticker);
    EXPECT_EQ(first->zOrder(), 100);
    EXPECT_EQ(first->position(), at(180, 160));
    // A new sticker has a different scale on each axis, 0.4167 across and 0.4688 up. This lasts
    // until its first pinch, which makes the two equal.
    EXPECT_NEAR(first->scaleX(), 320.0f / 768, kEps);
    EXPECT_NEAR(first->scaleY(), 480.0f / 1024, kEps);
    seconds(0.5);
    EXPECT_NEAR(first->position().x, at(370, 450).x, kEps);
    EXPECT_NEAR(first->position().y, at(370, 450).y, kEps);

    // The second sticker lands exactly on the first, so the touch that follows hits both and has
    // to settle on the newer, tagged 1000000. Tags count up from 999999 in order of placing.
    d->Buttons_Menu_Touch(d->clip_art_items_1[1]);
    seconds(0.5);
    EXPECT_NE(d->childByTag(1000000), nullptr);
    touch(TouchPhase::Began, 370, 450);
    EXPECT_EQ(d->selected_sticker, 1000000);
    EXPECT_EQ(alpha(canvasAt(d, 370, 450)), 0) << "no dab under a sticker";
    touch(TouchPhase::Ended, 370, 450);
    // Zero stands for no chosen sticker, so the next finger starts afresh.
    EXPECT_EQ(d->selected_sticker, 0);
}

TEST_F(DesignTest, ADraggedStickerFollowsAboveItsLineAndFacesTheWayItMoves) {
    Design* d = open();
    // The start is also the place where stickers land, so the sticker is already under the finger
    // used below.
    tapPoint(370, 450);
    d->Stickers_Menu_Touch(d->clip_art_items_2[0]);
    seconds(0.5);
    auto* s = dynamic_cast<tw::Sprite*>(d->newest_sticker);
    ASSERT_NE(s, nullptr);

    struct Step {
        float x, y;
        bool mirrored;
    };
    touch(TouchPhase::Began, 370, 450);
    // Each step is compared with the one before it: 370 to 450 goes right and mirrors, straight up
    // at 450 does not, 450 to 300 goes left and does not, and 300 to 400 mirrors again. Only a
    // move to a greater x turns the picture round.
    for (Step st :
         {Step{450, 450, true}, Step{450, 600, false}, Step{300, 600, false}, Step{400, 600, true}}) {
        touch(TouchPhase::Moved, st.x, st.y);
        EXPECT_EQ(s->position(), at(st.x, st.y));
        EXPECT_EQ(s->isFlipX(), st.mirrored) << st.x << "," << st.y;
    }
    // Below 240 it stays where it was last put.
    touch(TouchPhase::Moved, 400, 230);
    EXPECT_EQ(s->position(), at(400, 600));
    touch(TouchPhase::Ended, 400, 230);
    EXPECT_EQ(alpha(canvasAt(d, 400, 600)), 0) << "dragging paints nothing";
    EXPECT_NEAR(s->scaleY(), 480.0f / 1024, kEps) << "never pinched, still the design scale";
}

// A sticker dragged by one finger stays with it whatever other fingers do: a second
// finger's tap or drag and a palm of several neither take it, move it, end its drag nor
// paint; when its finger lifts it is let go.
TEST_F(DesignTest, TheFingerThatTookAStickerKeepsIt) {
    auto& touches = tw::Director::instance().touchDispatcher();
    const struct {
        const char* name;
        std::vector<std::vector<tw::Vec2>> events;  // began, moved..., ended of fingers 2...
    } hands[] = {
        {"second finger tap", {{{600, 800}}, {{600, 800}}}},
        {"second finger drag", {{{200, 600}}, {{250, 650}}, {{300, 700}}, {{300, 700}}}},
        {"palm", {{{100, 500}, {200, 520}, {300, 540}, {400, 560}, {500, 580}},
                  {{110, 510}, {210, 530}, {310, 550}, {410, 570}, {510, 590}},
                  {{110, 510}, {210, 530}, {310, 550}, {410, 570}, {510, 590}}}},
    };
    for (const auto& hand : hands) {
        SCOPED_TRACE(hand.name);
        Design* d = open();
        tapPoint(370, 450);
        d->Stickers_Menu_Touch(d->clip_art_items_2[3]);
        seconds(0.5);
        tw::Node* s = d->newest_sticker;
        touches.handleTouchesInPoints(TouchPhase::Began, {1}, {at(370, 450)});
        touches.handleTouchesInPoints(TouchPhase::Moved, {1}, {at(380, 500)});
        ASSERT_EQ(d->selected_sticker, 999999);
        const tw::Vec2 held = s->position();
        for (size_t e = 0; e < hand.events.size(); ++e) {
            const TouchPhase phase = e == 0 ? TouchPhase::Began
                                   : e + 1 == hand.events.size() ? TouchPhase::Ended
                                                                 : TouchPhase::Moved;
            std::vector<int> ids;
            std::vector<tw::Vec2> points;
            for (const tw::Vec2& p : hand.events[e]) {
                ids.push_back(static_cast<int>(ids.size()) + 2);
                points.push_back(at(p.x, p.y));
            }
            touches.handleTouchesInPoints(phase, ids, points);
            EXPECT_EQ(d->selected_sticker, 999999);
            EXPECT_EQ(s->position(), held);
        }
        for (const auto& event : hand.events)
            for (const tw::Vec2& p : event) EXPECT_EQ(alpha(canvasAt(d, p.x, p.y)), 0) << "nothing painted";
        touches.handleTouchesInPoints(TouchPhase::Moved, {1}, {at(400, 520)});
        EXPECT_NEAR(s->position().x, at(400, 520).x, 0.05f) << "it still follows its finger";
        touches.handleTouchesInPoints(TouchPhase::Cancelled, {1}, {at(400, 520)});
        EXPECT_EQ(d->selected_sticker, 0) << "a cancelled finger lets it go";
    }
}

TEST_F(DesignTest, TwoFingersPinchAStickerWithinItsLimitsAndItFollowsThem) {
    Design* d = open();
    tapPoint(370, 450);
    d->Stickers_Menu_Touch(d->clip_art_items_2[3]);
    seconds(0.5);
    tw::Node* s = d->newest_sticker;

    fingers(TouchPhase::Began, {{360, 450}, {380, 450}});
    EXPECT_EQ(d->touch_mode, 2);
    EXPECT_EQ(d->selected_sticker, 999999);
    fingers(TouchPhase::Moved, {{350, 450}, {390, 450}});
    EXPECT_NEAR(s->scaleX(), 2 * 320.0f / 768, kEps) << "twice as far apart, and the same on both axes";
    EXPECT_NEAR(s->scaleY(), 2 * 320.0f / 768, kEps);
    for (int i = 0; i < 6; ++i)
        fingers(TouchPhase::Moved, {{350.0f - 20 * (i + 1), 450}, {390.0f + 20 * (i + 1), 450}});
    EXPECT_NEAR(s->scaleX(), 2 * kMean, kEps);
    for (int i = 0; i < 6; ++i) fingers(TouchPhase::Moved, {{369, 450}, {371, 450}});
    fingers(TouchPhase::Moved, {{369.5f, 450}, {370.5f, 450}});
    EXPECT_NEAR(s->scaleX(), kMean, kEps);
    EXPECT_NEAR(s->position().x, at(370, 450).x, 0.05f) << "pinched about its own middle";
    EXPECT_NEAR(s->position().y, at(370, 450).y, 0.05f);
    // Lifting the second finger ends the pinch, and the sticker stays with the finger
    // that took it: it follows that finger, nothing is painted.
    tw::Director::instance().touchDispatcher().handleTouchesInPoints(TouchPhase::Ended, {2},
                                                                     {at(370.5f, 450)});
    EXPECT_EQ(d->selected_sticker, 999999);
    EXPECT_EQ(d->touch_mode, 1);
    tw::Director::instance().touchDispatcher().handleTouchesInPoints(TouchPhase::Moved, {1},
                                                                     {at(369.5f, 700)});
    EXPECT_NEAR(s->position().x, at(369.5f, 700).x, 0.05f);
    EXPECT_NEAR(s->position().y, at(369.5f, 700).y, 0.05f);
    EXPECT_EQ(alpha(canvasAt(d, 369.5f, 600)), 0);
    // Once it lifts, the sticker is let go and a finger paints again.
    tw::Director::instance().touchDispatcher().handleTouchesInPoints(TouchPhase::Ended, {1},
                                                                     {at(369.5f, 700)});
    EXPECT_EQ(d->selected_sticker, 0);

    // The midpoint rule, by numbers: both fingers slide right by 10 while spreading.
    const auto r = StickerPinch::follow({10, 0}, {0, 0}, {40, 0}, {20, 0}, 1.0f, {10, 0}, 0.5f, 2.0f);
    EXPECT_FLOAT_EQ(r.scale, 1.5f);
    EXPECT_FLOAT_EQ(r.position.x, (10 + 15 + 40 - 15) / 2.0f);
    EXPECT_FLOAT_EQ(StickerPinch::follow({1, 0}, {1, 0}, {1, 0}, {2, 0}, 1.0f, {}, 0.5f, 2.0f).scale, 1.0f)
        << "fingers together: no ratio";
}

TEST_F(DesignTest, ClearEmptiesTheCanvasAndParksTheStickersFarAwayUntouchableAndCounted) {
    Design* d = open();
    tapPoint(370, 450);
    for (int i = 0; i < 3; ++i) d->Stickers_Menu_Touch(d->clip_art_items_2[i]);
    seconds(0.2);  // the last two still flying in
    stroke(150, 700, 450, 700);
    take();
    // This is the Clear button of the panel menu.
    tap(640, 358);
    EXPECT_EQ(take().effects, (std::vector<std::string>{"other button.mp3"}));
    EXPECT_EQ(canvasAt(d, 300, 700), 0u);
    // A second is longer than a sticker's flight, so one whose flight had not been stopped would
    // have left the parking place by now.
    seconds(1);
    for (int tag = 999999; tag < 999999 + 3; ++tag) {
        tw::Node* s = d->childByTag(tag);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->position(), (tw::Vec2{Design::kParkedX, Design::kParkedY}));
    }
    // The count is not set back because tags are made from it. Starting again at 999999 would give
    // a new sticker the tag of a parked one, and the last check of this test expects 1000002
    // instead.
    EXPECT_EQ(d->sticker_count, 3);
    EXPECT_TRUE(Paint2_Button_Panel_Menu->menu->isVisible()) << "the shown strip stays";

    // Frames draw, and touches test, far-away stickers without trouble.
    frames(2);
    touch(TouchPhase::Began, 370, 450);
    EXPECT_EQ(d->selected_sticker, 0);
    touch(TouchPhase::Ended, 370, 450);
    d->Buttons_Menu_Touch(d->clip_art_items_1[0]);
    EXPECT_EQ(d->newest_sticker->tag(), 999999 + 3);
}

// Counts what a frame draws, and draws nothing.
class QuadCounter : public tw::Renderer {
public:
    void beginFrame() override {}
    void endFrame() override {}
    void drawQuad(const tw::Quad&) override { ++quads; }
    void pushTarget(tw::RenderTarget*) override {}
    void popTarget() override {}
    void clear(tw::Color4F) override {}
    void setColorMask(bool, bool, bool, bool) override {}
    int quads = 0;
};

int quadsOfAFrame(QuadCounter* counter) {
    counter->quads = 0;
    tw::Director::instance().drawScene();
    return counter->quads;
}

// The sticker nodes the layer holds, by tag.
std::map<int, tw::Node*> stickerNodes(Design* d) {
    std::map<int, tw::Node*> out;
    for (tw::Node* c : d->children())
        if (c->tag() >= Design::kFirstStickerTag) out[c->tag()] = c;
    return out;
}

TEST_F(DesignTest, StickersPastThePicturesLimitTakeThePlaceOfTheOneAtTheBottomOnce) {
    Design* d = open();
    tapPoint(180, 160);
    const int most = Design::kMostStickersOnPicture;
    for (int i = 0; i < most; ++i) d->Stickers_Menu_Touch(d->clip_art_items_2[i % 10]);
    seconds(0.5);
    // The first sticker dragged aside: it is now on top, and the second lies at the bottom.
    tw::Node* first = d->childByTag(999999);
    touch(TouchPhase::Began, 370, 450);
    const int held = d->selected_sticker;
    touch(TouchPhase::Ended, 370, 450);
    ASSERT_EQ(held, 999999 + most - 1) << "the newest one is under the finger";
    d->newest_sticker->setPosition(at(100, 900));
    first->setPosition(at(250, 750));
    touch(TouchPhase::Began, 250, 750);
    touch(TouchPhase::Moved, 270, 750);
    touch(TouchPhase::Ended, 270, 750);
    EXPECT_EQ(first->position(), at(270, 750));
    take();

    for (int i = 0; i < 3; ++i) d->Buttons_Menu_Touch(d->clip_art_items_1[0]);
    EXPECT_EQ(d->sticker_count, most + 3) << "every sticker placed is counted";
    EXPECT_EQ(d->newest_sticker->tag(), 999999 + most + 2);
    auto nodes = stickerNodes(d);
    ASSERT_EQ(nodes.size(), static_cast<size_t>(most + 3)) << "the ones that went stay in the scene";
    for (int tag : {1000000, 1000001, 1000002}) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(nodes[tag]->position(), (tw::Vec2{Design::kParkedX, Design::kParkedY}));
        EXPECT_TRUE(nodes[tag]->isPutAway());
    }
    EXPECT_FALSE(first->isPutAway()) << "moved lately, so not at the bottom";
    EXPECT_EQ(first->position(), at(270, 750));
    const auto logs = take().logs;
    EXPECT_EQ(std::count_if(logs.begin(), logs.end(),
                            [](const std::string& l) { return l.find("the most it holds") != std::string::npos; }),
              1)
        << "told once a visit";
}

TEST_F(DesignTest, ClearedStickersAreNeitherDrawnNorMovedAndNewOnesWorkAsBefore) {
    Design* d = open();
    auto counter = std::make_unique<QuadCounter>();
    QuadCounter* quads = counter.get();
    tw::Director::instance().setRenderer(std::move(counter));
    const int bare = quadsOfAFrame(quads);

    // A long visit's worth of stickers, the last still flying in when Clear comes.
    const int placed = 3000;
    tapPoint(180, 160);
    for (int i = 0; i < placed; ++i) d->Stickers_Menu_Touch(d->clip_art_items_2[i % 10]);
    EXPECT_EQ(quadsOfAFrame(quads), bare + Design::kMostStickersOnPicture);
    seconds(0.5);
    d->Stickers_Menu_Touch(d->clip_art_items_2[0]);
    seconds(0.2);
    // A finger holds the newest sticker through Clear: it does not bring it back.
    touch(TouchPhase::Began, 370, 450);
    const int held = d->selected_sticker;
    EXPECT_EQ(held, 999999 + placed - 1);
    tap(640, 358);
    touch(TouchPhase::Moved, 500, 600);
    touch(TouchPhase::Ended, 500, 600);
    seconds(1);

    EXPECT_EQ(quadsOfAFrame(quads), bare) << "no put-away sticker is drawn";
    EXPECT_EQ(d->sticker_count, placed + 1);
    const auto nodes = stickerNodes(d);
    EXPECT_EQ(nodes.size(), Design::kPutAwayStickersKept) << "of a long visit only the last ones stay";
    EXPECT_EQ(nodes.begin()->first, 999999 + placed + 1 - static_cast<int>(Design::kPutAwayStickersKept));
    for (const auto& [tag, s] : nodes) {
        SCOPED_TRACE(tag);
        ASSERT_EQ(s->position(), (tw::Vec2{Design::kParkedX, Design::kParkedY}));
        ASSERT_TRUE(s->isPutAway());
        ASSERT_TRUE(s->isVisible()) << "as the dumps always showed it";
        ASSERT_EQ(s->numberOfRunningActions(), 0u);
    }

    // A new sticker: the next tag, drawn, dragged and pinched as ever.
    tapPoint(370, 450);
    d->Stickers_Menu_Touch(d->clip_art_items_2[3]);
    tw::Node* s = d->newest_sticker;
    EXPECT_EQ(s->tag(), 999999 + placed + 1);
    EXPECT_EQ(d->childByTag(999999 + placed + 1), s);
    EXPECT_EQ(quadsOfAFrame(quads), bare + 1);
    seconds(0.5);
    touch(TouchPhase::Began, 370, 450);
    EXPECT_EQ(d->selected_sticker, s->tag());
    touch(TouchPhase::Moved, 450, 600);
    EXPECT_EQ(s->position(), at(450, 600));
    touch(TouchPhase::Ended, 450, 600);
    fingers(TouchPhase::Began, {{440, 600}, {460, 600}});
    EXPECT_EQ(d->selected_sticker, s->tag());
    fingers(TouchPhase::Moved, {{430, 600}, {470, 600}});
    EXPECT_NEAR(s->scaleX(), 2 * 320.0f / 768, kEps);
    fingers(TouchPhase::Ended, {{430, 600}, {470, 600}});
}

TEST_F(DesignTest, FingersReportedFarAwayOrAtNoNumberBreakNothing) {
    Design* d = open();
    tapPoint(370, 450);
    d->Stickers_Menu_Touch(d->clip_art_items_2[0]);
    seconds(0.5);
    tw::Node* s = d->newest_sticker;
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const tw::Vec2 near = at(370, 450);
    // Huge finite values, infinities and not-a-number, also with just one bad coordinate, since a
    // check on x alone would let {100, nan} through.
    const tw::Vec2 far[] = {{1e30f, 1e30f}, {-1e30f, 3e9f}, {inf, inf}, {-inf, 100}, {nan, nan}, {100, nan}};
    auto& touches = tw::Director::instance().touchDispatcher();
    for (tw::Vec2 p : far) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        // One finger painting from far away to far away; then two pinching a sticker.
        touches.handleTouchesInPoints(TouchPhase::Began, {1}, {p});
        // For an infinite x the half is infinite too, so the distance moved is infinity minus
        // infinity, which is not a number. The next move then comes back from there to an ordinary
        // point.
        touches.handleTouchesInPoints(TouchPhase::Moved, {1}, {{p.x * 0.5f, p.y}});
        touches.handleTouchesInPoints(TouchPhase::Moved, {1}, {near});
        touches.handleTouchesInPoints(TouchPhase::Ended, {1}, {p});
        // The two fingers start 5 window points apart, then each in turn is sent to the odd point
        // while the other stays near, so both arguments of the pinch meet a bad value.
        touches.handleTouchesInPoints(TouchPhase::Began, {1, 2}, {near, {near.x + 5, near.y}});
        touches.handleTouchesInPoints(TouchPhase::Moved, {1, 2}, {near, p});
        touches.handleTouchesInPoints(TouchPhase::Moved, {1, 2}, {p, near});
        touches.handleTouchesInPoints(TouchPhase::Ended, {1, 2}, {p, p});
        frames(1);
        // The same sticker goes through all the cases, so a bad scale or position would be carried
        // into the next one. Comparisons with not-a-number are false, hence the separate finite
        // checks.
        EXPECT_TRUE(std::isfinite(s->scaleX()));
        EXPECT_GE(s->scaleX(), kMean - kEps);
        EXPECT_LE(s->scaleX(), 2 * kMean + kEps);
        EXPECT_TRUE(std::isfinite(s->position().x) && std::isfinite(s->position().y));
    }
    EXPECT_EQ(d->selected_sticker, 0);
}

// --- top bar and ways out ---------------------------------------------------------

TEST_F(DesignTest, TheSettingsMenuOpensClosesAndIgnoresTapsWhileMoving) {
    Design* d = open();
    tap(120, 920);
    // menu_state goes 0 closed, 2 opening, 1 open, -2 closing and back to 0. Taps on the settings
    // button count only at 0 and 1, so the second tap here must change nothing.
    EXPECT_EQ(d->menu_state, 2);
    EXPECT_GT(alpha(canvasAt(d, 120, 920)), 0) << "the tap also paints under the button";
    EXPECT_TRUE(contains(take().effects, "setting button.mp3"));
    tap(120, 920);
    EXPECT_EQ(d->menu_state, 2);
    seconds(0.6);
    EXPECT_EQ(d->menu_state, 1);
    // Opening drops this button from 800 to 560, and closing must bring it back to 800, where the
    // test of the ways out taps it.
    EXPECT_NEAR(d->previous_button->position().y, at(0, 560).y, kEps);
    EXPECT_NEAR(d->sound_button->scaleX(), kMean, kEps);

    // Sound off and on again.
    tap(120, 680);
    EXPECT_EQ(all_sound, 0);
    EXPECT_EQ(d->sound_button->pictureName(), "sound-off.png");
    // The switch acts on the player's volume as well as on the global and the picture, and the
    // three have to agree.
    EXPECT_FLOAT_EQ(audio_->effectsVolume(), 0);
    seconds(0.7);
    tap(120, 680);
    EXPECT_EQ(all_sound, 1);
    EXPECT_FLOAT_EQ(audio_->effectsVolume(), 1);
    seconds(0.7);

    tap(120, 920);
    EXPECT_EQ(d->menu_state, -2);
    seconds(0.6);
    EXPECT_EQ(d->menu_state, 0);
    EXPECT_NEAR(d->previous_button->position().y, at(0, 800).y, kEps);
}

TEST_F(DesignTest, TheWaysOut) {
    // Previous: phase selection after 0.4 s; a second tap does not leave twice.
    Design* d = open();
    tap(120, 800);
    // 50 marks a scene that is on its way out, which is what makes the second tap harmless.
    EXPECT_EQ(d->menu_state, 50);
    tap(120, 800);
    // 0.35 s is just short of the delay and 0.45 s just past it, so the change is pinned between
    // the two.
    seconds(0.35);
    EXPECT_EQ(shownName(), "Design");
    seconds(0.1);
    EXPECT_EQ(shownName(), "Phase_Select");

    // The back key: character selection at once.
    open();
    backKey();
    frames(1);
    EXPECT_EQ(shownName(), "SelectionView");
    // No transition may be running: the back key swaps the scenes directly, within the one frame
    // played above.
    EXPECT_EQ(transition(), nullptr);
    EXPECT_TRUE(contains(take().logs, "Tested OK"));
}

}  // namespace
}  // namespace scenes::test
