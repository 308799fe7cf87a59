// The get-well gift end to end: the game itself under the headless driver, from the
// splash to phase 4, played by scripts/phase4_gift.txt with a seed of its own. Each stop's
// dump is checked for the gift's state, where the box and the cards are, what is shown and
// what sounded; the random picks follow the game's lrand48 sequence from that seed.
#include <cstdlib>

#include "shell/GameApplication.h"
#include "host/DriverTestSupport.h"

namespace tw::test {
namespace {

constexpr long kSeed = 99;
constexpr const char* kToySounds[4] = {"toy0.mp3", "toy1.mp3", "toy2.mp3", "toy3.mp3"};
constexpr const char* kVoices[4] = {"duck toy.mp3", "fox toy.mp3", "star toy.mp3", "teddy toy.mp3"};
constexpr float kCells[9][2] = {{150, 800}, {400, 800}, {650, 800}, {150, 590}, {400, 590},
                                {650, 590}, {150, 380}, {400, 380}, {650, 380}};
constexpr const char* kTopBar[6] = {"settings_button", "menu_button",  "sound_button",
                                    "share_button",    "next_button", "previous_button"};

class Phase4DriverTest : public DriverTest {
protected:
};

// The effects a dump played, by file, with "stop" for each stop of every effect.
std::vector<std::string> effects(json_t* dump) {
    std::vector<std::string> out;
    for (json_t* e : events(dump, "sound")) {
        const std::string op = str(e, "op");
        if (op == "play_effect") out.push_back(str(e, "file"));
        if (op == "stop_all_effects") out.push_back("stop");
    }
    return out;
}

long long state(json_t* dump, const char* name) { return integer(field(dump, "state"), name); }

json_t* node(json_t* dump, const std::string& path) {
    json_t* n = nodeAt(dump, "Phase4_View/" + path);
    EXPECT_NE(n, nullptr) << path;
    return n;
}
bool shown(json_t* dump, const std::string& path) {
    json_t* n = node(dump, path);
    return n && json_is_true(field(n, "visible"));
}
// A node's place in layout units (the dump gives window points of the 320 x 480 window).
double layoutX(json_t* dump, const std::string& path) { return num(node(dump, path), "x") * 768 / 320; }
double layoutY(json_t* dump, const std::string& path) { return num(node(dump, path), "y") * 1024 / 480; }

std::string toy(int i) { return "patient_layer/toys[" + std::to_string(i) + "]"; }
std::string thumb(int i) { return "chooser_layer/toy_thumbs[" + std::to_string(i) + "]"; }

TEST_F(Phase4DriverTest, TheGiftOpensATeddyIsChosenThenTheFoxReplacesIt) {
    options_.assetsDir = TW_ASSET_DIR;
    options_.language = "en";
    options_.seed = kSeed;
    std::string script = readFile(std::filesystem::path(TW_SOURCE_DIR) / "tests/scenes/scripts/phase4_gift.txt");
    for (size_t at; (at = script.find("PHASE4_DIR")) != std::string::npos;) script.replace(at, 10, dir_.string());
    DriverRun run = playGame(script);
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 7u);
    auto d = [&](size_t i) { return run.dumps[i].get(); };
    for (size_t i = 0; i < run.dumps.size(); ++i) EXPECT_EQ(str(d(i), "scene"), "Phase4_View") << i;

    // The game's random sequence, followed on the side from the same seed.
    unsigned short draws[3] = {0x330E, static_cast<unsigned short>(kSeed & 0xFFFF),
                               static_cast<unsigned short>((kSeed >> 16) & 0xFFFF)};
    auto next = [&](const char* const (&from)[4]) { return std::string(from[nrand48(draws) % 4]); };

    // 0: the screen is reported, the bar is up, the box has risen and nothing is chosen.
    bool reported = false;
    for (json_t* e : events(d(0), "log")) reported = reported || str(e, "text").find("&cd=Phase4View&") != std::string::npos;
    EXPECT_TRUE(reported);
    EXPECT_EQ(state(d(0), "gift_state"), 0);
    EXPECT_EQ(state(d(0), "chosen_toy"), 0);
    EXPECT_EQ(state(d(0), "top_bar_hidden"), 0);
    for (const char* item : kTopBar) EXPECT_TRUE(shown(d(0), item)) << item;
    EXPECT_NEAR(layoutX(d(0), "gift_box"), 400, 0.01);
    EXPECT_NEAR(layoutY(d(0), "gift_box"), 135, 0.01);
    for (int i = 0; i < 9; ++i) {
        EXPECT_FALSE(shown(d(0), toy(i))) << i;
        EXPECT_FALSE(shown(d(0), thumb(i))) << i;
        EXPECT_NEAR(layoutX(d(0), toy(i)), 550, 0.01);
    }
    EXPECT_FALSE(shown(d(0), "chooser_layer/chooser_shade"));

    // 1: the empty spot: nine squeaks, each cutting off the one before.
    std::vector<std::string> squeaks;
    for (int i = 0; i < 9; ++i) {
        squeaks.push_back("stop");
        squeaks.push_back(next(kToySounds));
    }
    EXPECT_EQ(effects(d(1)), squeaks);
    EXPECT_EQ(state(d(1), "gift_state"), 0);

    // 2: open: the cards on their grid over the shade, the bar gone.
    EXPECT_EQ(effects(d(2)), (std::vector<std::string>{"fish toy.mp3", "i loved it.mp3"}));
    EXPECT_EQ(state(d(2), "gift_state"), 1);
    EXPECT_EQ(state(d(2), "top_bar_hidden"), 1);
    for (const char* item : kTopBar) EXPECT_FALSE(shown(d(2), item)) << item;
    EXPECT_TRUE(shown(d(2), "chooser_layer/chooser_shade"));
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(shown(d(2), thumb(i)));
        EXPECT_NEAR(layoutX(d(2), thumb(i)), kCells[i][0], 0.01);
        EXPECT_NEAR(layoutY(d(2), thumb(i)), kCells[i][1], 0.01);
    }

    // 3: the teddy picked: its voice, the bar back, the cards on their way home.
    EXPECT_EQ(effects(d(3)), (std::vector<std::string>{next(kVoices), "such a lovely gift.mp3"}));
    EXPECT_EQ(state(d(3), "gift_state"), 2);
    EXPECT_EQ(state(d(3), "chosen_toy"), 4);
    EXPECT_EQ(state(d(3), "top_bar_hidden"), 0);
    for (const char* item : kTopBar) EXPECT_TRUE(shown(d(3), item)) << item;
    EXPECT_TRUE(shown(d(3), "chooser_layer/chooser_shade"));
    EXPECT_FALSE(shown(d(3), toy(4)));

    // 4: the teddy beside the patient, a burst over everything, the thank-you.
    EXPECT_EQ(effects(d(4)), (std::vector<std::string>{"Goggles Change.m4a", "thank you so much.mp3"}));
    EXPECT_EQ(state(d(4), "gift_state"), 0);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown(d(4), toy(i)), i == 4);
        EXPECT_FALSE(shown(d(4), thumb(i)));
        EXPECT_NEAR(layoutX(d(4), thumb(i)), 400, 0.01);
        EXPECT_NEAR(layoutY(d(4), thumb(i)), 135, 0.01);
    }
    EXPECT_FALSE(shown(d(4), "chooser_layer/chooser_shade"));
    int bursts = 0;
    json_t* nodes = field(d(4), "nodes");
    for (size_t i = 0; i < json_array_size(nodes); ++i) {
        json_t* n = json_array_get(nodes, i);
        if (str(n, "type") != "particle_system" || integer(n, "z") != 20) continue;
        ++bursts;
        EXPECT_NEAR(num(n, "x"), 160, 0.01);
        EXPECT_NEAR(num(n, "y"), 240, 0.01);
    }
    EXPECT_EQ(bursts, 1);

    // 5: the box waits to the left now and opens there.
    EXPECT_EQ(effects(d(5)), (std::vector<std::string>{"fish toy.mp3", "i loved it.mp3"}));
    EXPECT_EQ(state(d(5), "gift_state"), 1);
    EXPECT_NEAR(layoutX(d(5), "gift_box"), 150, 0.01);
    EXPECT_TRUE(shown(d(5), toy(4))) << "the teddy stays while the chooser is open";

    // 6: the fox replaces the teddy.
    EXPECT_EQ(effects(d(6)), (std::vector<std::string>{next(kVoices), "such a lovely gift.mp3", "Goggles Change.m4a",
                                                       "thank you so much.mp3"}));
    EXPECT_EQ(state(d(6), "gift_state"), 0);
    EXPECT_EQ(state(d(6), "chosen_toy"), 2);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(shown(d(6), toy(i)), i == 2) << i;

    for (const char* shot : {"p4_gift.png", "p4_chooser.png", "p4_teddy.png", "p4_fox.png"})
        EXPECT_GT(std::filesystem::file_size(dir_ / shot), 1000u) << shot;
}

}  // namespace
}  // namespace tw::test
