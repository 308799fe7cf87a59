// The get-well gift on the simulated clock: the box rises and hops, the toy spot squeaks,
// the chooser opens and closes around one pick, the chosen toy appears with its burst and
// the box steps aside, and the top bar makes way while the chooser is open. Random picks
// are checked against the game's own lrand48 sequence, seeded here.
#include <cstdlib>

#include "treatment/Phase4_View.h"
#include "screens/Phase_Select.h"
#include "screens/SelectionView.h"
#include "kit/ZorImage.h"
#include "kit/ZorLayer.h"
#include "SceneFixture.h"
#include "engine/scene/ParticleSystem.h"

namespace scenes::test {
namespace {



constexpr tw::Vec2 kCells[9] = {{150, 800}, {400, 800}, {650, 800}, {150, 590}, {400, 590},
                                {650, 590}, {150, 380}, {400, 380}, {650, 380}};
constexpr const char* kToySounds[4] = {"toy0.mp3", "toy1.mp3", "toy2.mp3", "toy3.mp3"};
constexpr const char* kVoices[4] = {"duck toy.mp3", "fox toy.mp3", "star toy.mp3", "teddy toy.mp3"};
constexpr long kSeed = 4242;

float meanScale() { return (320.0f / 768 + 480.0f / 1024) / 2; }

class Phase4Test : public SceneTest {
protected:
    Phase4_View* open() {
        srand48(kSeed);
        expected_ = Draws(kSeed);
        show(Phase4_View::scene());
        return shown<Phase4_View>();
    }
    // The game's random sequence followed on the side: srand48(seed) then lrand48() gives
    // what nrand48 gives from the same state.
    struct Draws {
        explicit Draws(long seed = 0)
            : state{0x330E, static_cast<unsigned short>(seed & 0xFFFF), static_cast<unsigned short>((seed >> 16) & 0xFFFF)} {}
        unsigned short state[3];
    };
    const char* nextOf(const char* const (&choices)[4]) { return choices[nrand48(expected_.state) % 4]; }
    // Opens the gift at the box's place and lets the cards land.
    void openGift(tw::Vec2 box) {
        tap(box.x, box.y);
        seconds(1.1);
        take();
    }
    static std::vector<tw::ParticleSystem*> bursts(tw::Node* layer) {
        std::vector<tw::ParticleSystem*> out;
        for (tw::Node* c : layer->children())
            if (auto* p = dynamic_cast<tw::ParticleSystem*>(c); p && p->fileName() == "phase_don.plist") out.push_back(p);
        return out;
    }
    static std::vector<ZorImage*> topBar(Phase4_View* v) {
        return {v->settings_button, v->menu_button, v->sound_button, v->share_button, v->next_button, v->previous_button};
    }
    Draws expected_;
};

TEST_F(Phase4Test, MakingItLaysOutTheGiftTheHiddenToysAndTheChooserWithTheBarShown) {
    srand48(kSeed);
    tw::Director::instance().replaceScene(Phase4_View::scene());
    frames(1);
    Phase4_View* v = shown<Phase4_View>();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(shownName(), "Phase4_View");
    Recorded r = take();
    int hits = 0;
    for (auto& l : r.logs) hits += l.find("&cd=Phase4View&") != std::string::npos;
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(r.hostCalls, (std::vector<std::string>{"mainScreenFalse"}));
    EXPECT_TRUE(r.effects.empty());
    EXPECT_EQ(tw::HostBridge::instance().registrationCount(), 1u);

    EXPECT_EQ(v->gift_state, 0);
    EXPECT_EQ(v->chosen_toy, 0);
    EXPECT_EQ(v->top_bar_hidden, 0);
    EXPECT_EQ(v->menu_state, 0);
    for (ZorImage* item : topBar(v)) EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(v->settings_button->zOrder(), 5);

    // The patient and the toys share one plain layer; every toy waits hidden on the spot.
    EXPECT_EQ(v->patient_body->parent(), v->patient_layer);
    EXPECT_EQ(v->patient_face->parent(), v->patient_layer);
    EXPECT_EQ(v->bad_picture->pictureName(), "general_bad.png");
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(v->toys[i]->parent(), v->patient_layer);
        EXPECT_EQ(v->toys[i]->pictureName(), "phase4_toy_or_" + std::to_string(i + 1) + ".png");
        EXPECT_EQ(v->toys[i]->zOrder(), 4);
        EXPECT_FALSE(v->toys[i]->isVisible());
        EXPECT_AT(v->toys[i], 550, 500);
        EXPECT_EQ(v->toys[i]->numberOfRunningActions(), 1u) << "the endless hop";
        EXPECT_EQ(v->toy_thumbs[i]->parent(), v->chooser_layer);
        EXPECT_EQ(v->toy_thumbs[i]->pictureName(), "phase4_toy_thumb_" + std::to_string(i + 1) + ".png");
        EXPECT_FALSE(v->toy_thumbs[i]->isVisible());
        EXPECT_AT(v->toy_thumbs[i], 400, 135);
    }
    EXPECT_EQ(v->chooser_shade->pictureName(), "general_Black-Part-40-Opacity.png");
    EXPECT_FALSE(v->chooser_shade->isVisible());
    EXPECT_AT(v->chooser_shade, 384, 512);

    // The shade lies over the patient and the look regions but under the box and the bar.
    const auto& kids = v->children();
    auto index = [&](tw::Node* n) { return std::find(kids.begin(), kids.end(), n) - kids.begin(); };
    EXPECT_EQ(v->chooser_layer->zOrder(), 0);
    EXPECT_GT(index(v->chooser_layer), index(v->look_regions[3]));
    EXPECT_GT(index(v->chooser_layer), index(v->patient_layer));
    EXPECT_EQ(v->gift_box->zOrder(), 4);

    // The box rises from below in a second and then hops in place every 2.2 s.
    EXPECT_EQ(v->gift_box->pictureName(), "phase4_toy_gift-box.png");
    EXPECT_EQ(v->gift_box->numberOfRunningActions(), 2u);
    seconds(1.0);
    EXPECT_AT(v->gift_box, 400, 135);
    EXPECT_EQ(v->gift_box->numberOfRunningActions(), 1u);
    seconds(1.6);
    EXPECT_GT(v->gift_box->position().y, at(400, 136).y) << "mid-hop";
    seconds(1.0);
    EXPECT_AT(v->gift_box, 400, 135);

    // Blinking every five seconds.
    seconds(5.0 - 3.6 - 2.0 / 60);
    EXPECT_EQ(v->face_state, 0);
    frames(2);
    EXPECT_EQ(v->face_state, 2);
    seconds(0.6);
    EXPECT_EQ(v->face_state, 0);
    EXPECT_EQ(v->patient_face->pictureName(), "char1_blk_1.png");
}

TEST_F(Phase4Test, TheToySpotSqueaksBeforeAnyToyIsThereAndNothingElseDoes) {
    Phase4_View* v = open();
    seconds(1.1);
    tap(550, 500);
    Recorded r = take();
    // All nine toys stand on the spot: each stops what plays and draws a squeak, so the
    // last squeak is the one heard.
    std::vector<std::string> want;
    for (int i = 0; i < 9; ++i) want.push_back(nextOf(kToySounds));
    EXPECT_EQ(r.effects, want);
    int stops = 0;
    for (auto& s : r.sounds) stops += s.text("op") == "stop_all_effects";
    EXPECT_EQ(stops, 9);
    EXPECT_EQ(v->gift_state, 0);
    EXPECT_FALSE(v->toys[0]->isVisible());

    // Beside the spot, away from the box and the bar: silence.
    tap(80, 450);
    EXPECT_TRUE(take().sounds.empty());
}

TEST_F(Phase4Test, TheBoxOpensTheChooserAndIsDeafWhileItIsOpenOrClosing) {
    Phase4_View* v = open();
    seconds(1.1);
    tap(400, 135);
    EXPECT_EQ(take().effects, (std::vector<std::string>{"fish toy.mp3", "i loved it.mp3"}));
    EXPECT_EQ(v->gift_state, 1);
    EXPECT_TRUE(v->chooser_shade->isVisible());
    for (ZorImage* t : v->toy_thumbs) EXPECT_TRUE(t->isVisible());
    EXPECT_EQ(v->top_bar_hidden, 1);
    for (ZorImage* item : topBar(v)) EXPECT_FALSE(item->isVisible());
    EXPECT_LT(v->gift_box->scaleX(), 0.1f) << "pops back from nothing";

    seconds(1.0);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_AT(v->toy_thumbs[i], kCells[i].x, kCells[i].y);
    }
    EXPECT_NEAR(v->gift_box->scaleX(), meanScale(), kEps);
    EXPECT_NEAR(v->gift_box->scaleY(), meanScale(), kEps);

    // Open: the box, the hidden bar (where no card covers it) and the space between the
    // cards do nothing.
    take();
    tap(400, 135);
    ASSERT_TRUE(v->settings_button->boundingBox().containsPoint(at(120, 930)));
    tap(120, 930);
    tap(275, 485);
    EXPECT_TRUE(take().sounds.empty());
    EXPECT_EQ(v->gift_state, 1);
    EXPECT_EQ(v->menu_state, 0);
    EXPECT_EQ(tw::Director::instance().runningScene()->children().front(), v);

    // Closing: the box is still deaf.
    tap(kCells[0].x, kCells[0].y);
    EXPECT_EQ(v->gift_state, 2);
    take();
    seconds(0.5);
    tap(400, 135);
    EXPECT_TRUE(take().sounds.empty());
    EXPECT_EQ(v->gift_state, 2);
}

TEST_F(Phase4Test, EachPickShowsItsToyWithABurstAndAThankYouAndTheNextPickReplacesIt) {
    Phase4_View* v = open();
    seconds(1.1);
    struct Pick {
        int card;
        tw::Vec2 box;  // where the box waits before this pick
    };
    // The teddy, then the rocket, then the rocket again.
    const Pick picks[] = {{4, {400, 135}}, {8, {150, 135}}, {8, {150, 135}}};
    int before = -1;
    for (size_t n = 0; n < std::size(picks); ++n) {
        SCOPED_TRACE(n);
        const Pick& p = picks[n];
        openGift(p.box);
        ASSERT_EQ(v->gift_state, 1);

        tap(kCells[p.card].x, kCells[p.card].y);
        Recorded r = take();
        EXPECT_EQ(r.effects, (std::vector<std::string>{nextOf(kVoices), "such a lovely gift.mp3"}));
        EXPECT_EQ(v->gift_state, 2);
        EXPECT_EQ(v->chosen_toy, p.card);
        EXPECT_EQ(v->top_bar_hidden, 0);
        for (ZorImage* item : topBar(v)) EXPECT_TRUE(item->isVisible());
        if (before >= 0) {
            EXPECT_FALSE(v->toys[before]->isVisible()) << "the old toy goes at once, even the same one";
        }
        EXPECT_LT(v->toy_thumbs[p.card]->scaleX(), 0.1f);
        EXPECT_TRUE(v->chooser_shade->isVisible()) << "until the cards are home";

        const size_t burstsBefore = bursts(v).size();
        // The tap's own frame counts: the cards are home a second after the finger fell.
        seconds(1.0 - 2.0 / 60);
        EXPECT_EQ(v->gift_state, 2);
        frames(1);
        r = take();
        EXPECT_EQ(r.effects, (std::vector<std::string>{"Goggles Change.m4a", "thank you so much.mp3"}));
        EXPECT_EQ(v->gift_state, 0);
        EXPECT_FALSE(v->chooser_shade->isVisible());
        for (int i = 0; i < 9; ++i) {
            SCOPED_TRACE(i);
            EXPECT_FALSE(v->toy_thumbs[i]->isVisible());
            EXPECT_AT(v->toy_thumbs[i], 400, 135);
            EXPECT_EQ(v->toys[i]->isVisible(), i == p.card);
        }
        const std::vector<tw::ParticleSystem*> now = bursts(v);
        ASSERT_EQ(now.size(), burstsBefore + 1);
        tw::ParticleSystem* burst = now.back();
        EXPECT_EQ(burst->zOrder(), 20);
        EXPECT_AT(burst, 384, 512);
        EXPECT_NEAR(burst->scaleX(), 320.0f / 768, kEps);
        EXPECT_NEAR(burst->scaleY(), 480.0f / 1024, kEps);

        // The box steps aside in a second and hops there.
        seconds(1.0 + 1.0 / 60);
        EXPECT_NEAR(v->gift_box->position().x, at(150, 0).x, kEps);
        before = p.card;
    }
    // Spent bursts leave the scene instead of piling up.
    seconds(4.0);
    EXPECT_TRUE(bursts(v).empty());
    EXPECT_TRUE(v->toys[8]->isVisible());
}

TEST_F(Phase4Test, ATapOnCardsStillOverlappingChoosesTheLastOfThemOnce) {
    Phase4_View* v = open();
    seconds(1.1);
    // A double tap on the box: the second lands on all nine cards leaving it.
    tap(400, 135);
    take();
    tap(400, 135);
    EXPECT_EQ(take().effects, (std::vector<std::string>{nextOf(kVoices), "such a lovely gift.mp3"}));
    EXPECT_EQ(v->gift_state, 2);
    EXPECT_EQ(v->chosen_toy, 8);
    EXPECT_LT(v->toy_thumbs[8]->scaleX(), 0.1f);
    EXPECT_NEAR(v->toy_thumbs[0]->scaleX(), 320.0f / 768, kEps) << "only the chosen card is pressed";
    seconds(1.1);
    EXPECT_EQ(take().effects, (std::vector<std::string>{"Goggles Change.m4a", "thank you so much.mp3"}));
    for (int i = 0; i < 9; ++i) EXPECT_EQ(v->toys[i]->isVisible(), i == 8);
}

TEST_F(Phase4Test, TheTopBarClicksLikeTheOtherButtonsAndLeadsBack) {
    Phase4_View* v = open();
    seconds(1.1);
    tap(120, 920);
    EXPECT_EQ(take().effects, (std::vector<std::string>{"other button.mp3"}));
    EXPECT_EQ(v->menu_state, 2);
    seconds(0.7);
    EXPECT_EQ(v->menu_state, 1);
    tap(120, 560);
    EXPECT_EQ(take().effects, (std::vector<std::string>{"other button.mp3"}));
    EXPECT_EQ(v->menu_state, 50);
    seconds(0.5);
    EXPECT_EQ(shownName(), "Phase_Select");

    // The back key leaves for character selection at once.
    open();
    seconds(1.1);
    take();
    backKey();
    frames(1);
    EXPECT_EQ(shownName(), "SelectionView");
    EXPECT_TRUE(contains(take().logs, "Tested OK"));
}

TEST_F(Phase4Test, TheFaceFollowsTheFingerAndComesBackOnRelease) {
    Phase4_View* v = open();
    seconds(1.1);
    touch(tw::TouchPhase::Began, 300, 600);
    touch(tw::TouchPhase::Moved, 384, 950);
    EXPECT_EQ(v->face_state, 1);
    EXPECT_EQ(v->patient_face->pictureName(), "char1_lka_2.png");
    touch(tw::TouchPhase::Moved, 684, 612);
    EXPECT_EQ(v->patient_face->pictureName(), "char1_lka_3.png");
    touch(tw::TouchPhase::Ended, 684, 612);
    EXPECT_EQ(v->face_state, 0);
    EXPECT_EQ(v->patient_face->pictureName(), "char1_blk_1.png");
}

}  // namespace
}  // namespace scenes::test
