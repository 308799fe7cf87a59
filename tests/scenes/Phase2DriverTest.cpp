// The zoom-glass phase end to end: the game itself under the headless driver, played by
// scripts/phase2_zoom.txt from the machine to the tick-off pad, and the laser's count of
// moves per cut at two frame sizes.
#include <algorithm>
#include <filesystem>

#include "shell/GameApplication.h"
#include "host/DriverTestSupport.h"

namespace tw::test {
namespace {

class Phase2DriverTest : public DriverTest {
protected:
    std::string script() const { return sourceScript("tests/scenes/scripts/phase2_zoom.txt"); }
};

long long state(json_t* dump, const char* name) { return integer(field(dump, "state"), name); }
std::vector<long long> stateList(json_t* dump, const char* name) {
    std::vector<long long> out;
    json_t* a = field(field(dump, "state"), name);
    for (size_t i = 0; i < json_array_size(a); ++i) out.push_back(json_integer_value(json_array_get(a, i)));
    return out;
}
std::vector<long long> flags(json_t* dump) {
    std::vector<long long> out;
    json_t* a = field(field(dump, "globals"), "button_enable2");
    for (size_t i = 0; i < 4; ++i) out.push_back(json_integer_value(json_array_get(a, i)));
    return out;
}
bool visible(json_t* dump, const std::string& member) {
    json_t* n = nodeAt(dump, "Phase2_View/" + member);
    EXPECT_NE(n, nullptr) << member;
    return n && json_is_true(field(n, "visible"));
}
// Played effects of a dump, in order.
std::vector<std::string> played(json_t* dump) {
    std::vector<std::string> out;
    for (json_t* e : events(dump, "sound"))
        if (str(e, "op") == "play_effect") out.push_back(str(e, "file"));
    return out;
}
bool playedOne(json_t* dump, const std::string& file) {
    for (const std::string& f : played(dump))
        if (f == file) return true;
    return false;
}

TEST_F(Phase2DriverTest, FromTheMachineToThePad) {
    options_.assetsDir = TW_ASSET_DIR;
    DriverRun run = playGame(script());
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 13u);
    auto d = [&](size_t i) { return run.dumps[i].get(); };
    for (size_t i = 0; i < run.dumps.size(); ++i) EXPECT_EQ(str(d(i), "scene"), "Phase2_View") << i;

    // Every member is shown under its own name.
    for (const char* path : {"germs[3]", "cuts[1]", "dust_spots[2]", "tube_wounds[0]", "cream_spots[2]", "suction_particle",
                             "laser_pointer", "laser_beam", "dock_point", "zoom_background", "magnifier_glass",
                             "magnifier_mask", "view_texture", "patient_layer", "machine", "joystick", "tip_bubble",
                             "pad_layer", "hints[5]", "tools_in_hand[3]", "panel_buttons[3]"})
        EXPECT_NE(nodeAt(d(0), std::string("Phase2_View/") + path), nullptr) << path;
    EXPECT_NE(nodeAt(d(0), "Phase2_View/patient_layer/patient_face"), nullptr);
    EXPECT_EQ(stateList(d(0), "dust_cleaned"), (std::vector<long long>{0, 0, 0}));
    EXPECT_EQ(stateList(d(0), "germs_killed"), (std::vector<long long>{0, 0, 0, 0}));

    // 0-2: the opening. Let go short of the dock, the machine springs home and the bar
    // stays hidden; docked, the joystick waits.
    EXPECT_EQ(state(d(0), "top_bar_hidden"), 1);
    EXPECT_FALSE(visible(d(0), "settings_button"));
    EXPECT_EQ(state(d(1), "tool_state"), 21);
    EXPECT_EQ(played(d(1)), (std::vector<std::string>{"zoomer machine movement.mp3"}));
    EXPECT_EQ(state(d(2), "tool_state"), 500);
    EXPECT_EQ(state(d(2), "top_bar_hidden"), 1);
    EXPECT_EQ(state(d(2), "loop_sound_on"), 0);

    // 3: the zoom view: dark but for the glass, the bar shown.
    EXPECT_EQ(state(d(3), "tool_state"), 0);
    EXPECT_EQ(state(d(3), "top_bar_hidden"), 0);
    EXPECT_EQ(played(d(3)), (std::vector<std::string>{"joystick press.mp3"}));
    for (const char* member : {"road_a", "road_b", "background", "bad_picture", "patient_layer"})
        EXPECT_FALSE(visible(d(3), member)) << member;
    EXPECT_TRUE(visible(d(3), "magnifier_glass"));
    EXPECT_TRUE(visible(d(3), "magnifier_mask"));

    // 4, 5: the dust, one spot at a time, then the reward.
    EXPECT_EQ(stateList(d(4), "dust_cleaned"), (std::vector<long long>{2, 0, 0}));
    EXPECT_TRUE(playedOne(d(4), "i can't bare the pain any more.mp3"));
    EXPECT_TRUE(playedOne(d(4), "sucksion tool.mp3"));
    EXPECT_EQ(flags(d(5)), (std::vector<long long>{5, 0, 0, 0}));
    EXPECT_TRUE(playedOne(d(5), "Goggles Change.m4a"));

    // 6, 7: twelve moves shrink the first cut to just above its limit, the thirteenth
    // closes it.
    json_t* cut = nodeAt(d(6), "Phase2_View/cuts[0]");
    EXPECT_NEAR(num(cut, "scale_x"), 320.0 / 768 - 12 * 0.03, 1e-3);
    EXPECT_TRUE(json_is_true(field(cut, "visible")));
    EXPECT_EQ(stateList(d(6), "cuts_removed"), (std::vector<long long>{0, 0, 0}));
    EXPECT_EQ(stateList(d(7), "cuts_removed"), (std::vector<long long>{2, 0, 0}));
    EXPECT_FALSE(visible(d(7), "cuts[0]"));
    EXPECT_EQ(flags(d(8)), (std::vector<long long>{5, 5, 0, 0}));

    // 9: the cream; 10: the first germ screams.
    EXPECT_EQ(flags(d(9)), (std::vector<long long>{5, 5, 5, 0}));
    const std::vector<std::string> cream = played(d(9));
    EXPECT_EQ(std::count(cream.begin(), cream.end(), "tube press.mp3"), 3) << "one press per wound";
    EXPECT_EQ(stateList(d(10), "germs_killed"), (std::vector<long long>{2, 0, 0, 0}));
    EXPECT_TRUE(playedOne(d(10), "germ scream.mp3"));
    EXPECT_TRUE(visible(d(10), "laser_beam"));
    EXPECT_FALSE(visible(d(10), "germs[0]"));

    // 11: every task rewarded: the menu opened, the ordinary scene is back, the pad in.
    EXPECT_EQ(flags(d(11)), (std::vector<long long>{5, 5, 5, 5}));
    EXPECT_EQ(state(d(11), "tool_state"), 100);
    EXPECT_EQ(state(d(11), "menu_state"), 1);
    EXPECT_TRUE(playedOne(d(11), "thank you doctor.mp3"));
    for (const char* member : {"road_a", "road_b", "background", "bad_picture", "patient_layer"})
        EXPECT_TRUE(visible(d(11), member)) << member;
    EXPECT_FALSE(visible(d(11), "magnifier_glass"));
    EXPECT_NEAR(num(nodeAt(d(11), "Phase2_View/pad_layer"), "x"), 0, 1e-3);

    // 12: the pad has crossed; idle, with nothing looping.
    EXPECT_EQ(state(d(12), "tool_state"), 0);
    EXPECT_EQ(state(d(12), "loop_sound_on"), 0);
    EXPECT_LT(num(nodeAt(d(12), "Phase2_View/pad_layer"), "x"), -400);
}

// The laser closes a cut on the thirteenth covering move whatever the frame's pixels:
// the window is 320 points wide at every size.
TEST_F(Phase2DriverTest, ACutTakesTwelveShrinkingMovesAndClosesOnTheThirteenthAtEveryFrameSize) {
    std::string head = script();
    head = head.substr(0, head.find("# 4:"));
    std::string laser = head +
                        "tap 648 200\n"
                        "wait 0.3\n"
                        "drag 444 372 442 309 0.3 6\n"
                        "frames 1\n"
                        "touch began 1 384 150\n";
    for (int i = 0; i < 13; ++i) laser += "touch moved 1 437 249\ndump\n";
    laser += "quit\n";
    for (Size frame : {Size{640, 960}, Size{600, 800}}) {
        SCOPED_TRACE(frame.width);
        options_.assetsDir = TW_ASSET_DIR;
        options_.frame = frame;
        DriverRun run = playGame(laser);
        ASSERT_EQ(run.code, 0) << run.err;
        ASSERT_EQ(run.dumps.size(), 17u);
        for (int move = 1; move <= 13; ++move) {
            SCOPED_TRACE(move);
            json_t* d = run.dumps[3 + move].get();
            json_t* cut = nodeAt(d, "Phase2_View/cuts[1]");
            if (move <= 12) {
                EXPECT_NEAR(num(cut, "scale_x"), 320.0 / 768 - move * 0.03, 1e-3);
                EXPECT_EQ(stateList(d, "cuts_removed")[1], 0);
            } else {
                EXPECT_FALSE(json_is_true(field(cut, "visible")));
                EXPECT_EQ(stateList(d, "cuts_removed")[1], 2);
            }
        }
    }
}

}  // namespace
}  // namespace tw::test
