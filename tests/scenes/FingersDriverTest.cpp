// The touches a phone really sends, on the game itself under the driver: a finger the
// system cancels, a second finger while the first holds something, a palm of five.
// Each row takes hold of something (the machine, a tool, the glass) with finger 1, sends
// one of the hands below, and checks what is held and whether its drag sound loops,
// then lifts finger 1 and checks that everything is at rest.
#include <string>

#include "host/DriverTestSupport.h"

namespace tw::test {
namespace {

// To phase selection from the splash.
const char* const kToPhases = "wait 0.5\ntap 398 236\nwait 2.5\ntap 370 450\nwait 3.5\ntap 310 712\nwait 3\n";

struct Hold {
    const char* name;
    const char* take;    // from phase selection to finger 1 holding it
    int heldState;       // tool_state while it is held
    const char* finger;  // where finger 1 is
    bool loops;          // its drag sound loops while it is held
};
const Hold kHolds[] = {
    {"phase1_machine",
     "tap 140 650\nwait 4\ntouch began 1 784 512\nframes 1\ntouch moved 1 700 505\nframes 1\n", 350,
     "700 505", true},
    {"phase1_plucker",
     "tap 140 650\nwait 4\ndrag 784 512 600 505 0.5 10\nwait 1.2\ntap 50 880\nwait 1.6\n"
     "touch began 1 384 150\nframes 1\ntouch moved 1 300 400\nframes 1\n",
     1, "300 400", false},
    {"phase2_glass",
     "tap 380 650\nwait 4\ndrag 684 312 520 340 1 20\nwait 1.2\ntap 50 880\nwait 3.6\n"
     "touch began 1 444 372\nframes 1\ntouch moved 1 420 380\nframes 1\n",
     10, "420 380", true},
    {"phase3_machine",
     "tap 620 650\nwait 1.5\ntouch began 1 600 476\nframes 1\ntouch moved 1 650 800\nframes 1\n", 10,
     "650 800", true},
};

struct Hand {
    const char* name;
    const char* script;  // sent while finger 1 holds
    bool keepsHold;      // finger 1 still holds afterwards
};
const Hand kHands[] = {
    {"cancelled", "touch cancelled 1 @F\nframes 1\n", false},
    {"second_finger_tap", "touch began 2 600 800\nframes 1\ntouch ended 2 600 800\nframes 1\n", true},
    {"second_finger_drag",
     "touch began 2 200 200\nframes 1\ntouch moved 2 250 300\nframes 1\ntouch moved 2 300 400\nframes 1\n"
     "touch ended 2 300 400\nframes 1\n",
     true},
    {"palm",
     "touch began 2 100 100 3 200 120 4 300 140 5 400 160 6 500 180\nframes 1\n"
     "touch moved 2 110 110 3 210 130 4 310 150 5 410 170 6 510 190\nframes 1\n"
     "touch ended 2 110 110 3 210 130 4 310 150 5 410 170 6 510 190\nframes 1\n",
     true},
};

std::string withFinger(std::string s, const std::string& at) {
    for (size_t i = s.find("@F"); i != std::string::npos; i = s.find("@F", i)) s.replace(i, 2, at);
    return s;
}

class FingersTest : public DriverTest {};
class EveryHold : public DriverTest, public ::testing::WithParamInterface<Hold> {};

TEST_P(EveryHold, TheFingerThatTookItKeepsItAndNothingIsLeftHeldOrSounding) {
    options_.assetsDir = TW_ASSET_DIR;
    options_.language = "en";
    const Hold& hold = GetParam();
    {
        for (const Hand& hand : kHands) {
            SCOPED_TRACE(std::string(hold.name) + " / " + hand.name);
            const std::string script = std::string(kToPhases) + hold.take + "dump\n" +
                                       withFinger(hand.script, hold.finger) + "dump\n" + "touch ended 1 " +
                                       hold.finger + "\nwait 2\ndump\n";
            DriverRun run = playGame(script);
            ASSERT_EQ(run.code, 0) << run.err;
            ASSERT_EQ(run.dumps.size(), 3u);
            json_t* held = field(run.dumps[0].get(), "state");
            ASSERT_EQ(integer(held, "tool_state"), hold.heldState) << "finger 1 took hold";
            ASSERT_EQ(integer(held, "loop_sound_on"), hold.loops ? 1 : 0);

            json_t* after = field(run.dumps[1].get(), "state");
            if (hand.keepsHold) {
                EXPECT_EQ(integer(after, "tool_state"), hold.heldState)
                    << "the other fingers changed nothing";
                EXPECT_EQ(integer(after, "loop_sound_on"), hold.loops ? 1 : 0);
            } else {
                EXPECT_NE(integer(after, "tool_state"), hold.heldState) << "a cancelled finger lets go";
                EXPECT_EQ(integer(after, "loop_sound_on"), 0);
            }
            // Every finger up for 2 s: nothing follows a finger, nothing loops.
            json_t* rest = field(run.dumps[2].get(), "state");
            EXPECT_NE(integer(rest, "tool_state"), hold.heldState);
            EXPECT_EQ(integer(rest, "loop_sound_on"), 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fingers, EveryHold, ::testing::ValuesIn(kHolds),
                         [](const ::testing::TestParamInfo<Hold>& info) {
                             return std::string(info.param.name);
                         });

// What is put away takes no touch: phase 1's machine, gone at scale 0 once the glass is
// out, is not grabbed at the very point it went.
TEST_F(FingersTest, APutAwayMachineCannotBeGrabbedAtItsOldPoint) {
    options_.assetsDir = TW_ASSET_DIR;
    options_.language = "en";
    const std::string script =
        std::string(kToPhases) +
        "tap 140 650\nwait 4\ndrag 784 512 600 505 0.5 10\nwait 1.2\ntap 50 880\nwait 1.6\n"
        "touch began 1 600 505\nframes 1\ndump\ntouch ended 1 600 505\nwait 1\ndump\n";
    DriverRun run = playGame(script);
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 2u);
    for (const Json& d : run.dumps) {
        EXPECT_EQ(integer(field(d.get(), "state"), "tool_state"), 0);
        EXPECT_EQ(integer(field(d.get(), "state"), "loop_sound_on"), 0);
        EXPECT_EQ(integer(field(d.get(), "state"), "top_bar_hidden"), 0);
    }
}

}  // namespace
}  // namespace tw::test

namespace tw::test {
namespace {

// On a 3:4 tablet the paint studio's colour strip runs on past the window's edge into
// the margin, where nothing of it is drawn: a tap there picks no pencil.
TEST_F(FingersTest, APencilInAMarginCannotBePicked) {
    options_.assetsDir = TW_ASSET_DIR;
    options_.language = "en";
    options_.frame = {1536, 2048};
    // The studio with its colour strip out; pencil 9 lies across the window's right edge.
    const std::string opened = std::string(kToPhases) + "tap 510 350\nwait 2\ntap 210 160\nwait 1\ndump\n";
    const struct {
        const char* name;
        float x;
        bool picks;
    } taps[] = {{"pencil 9 in the margin", 792, false}, {"pencil 8 in the window", 725, true}};
    for (const auto& t : taps) {
        SCOPED_TRACE(t.name);
        DriverRun run = playGame(opened + "tap " + std::to_string(t.x) + " 160\nwait 0.5\ndump\n");
        ASSERT_EQ(run.code, 0) << run.err;
        ASSERT_EQ(run.dumps.size(), 2u);
        json_t* before = field(field(run.dumps[0].get(), "state"), "paint_colour");
        json_t* after = field(field(run.dumps[1].get(), "state"), "paint_colour");
        EXPECT_EQ(!json_equal(before, after), t.picks);
    }
}

}  // namespace
}  // namespace tw::test
