// The x-ray and the bone repair end to end: the game itself under the headless driver,
// played by scripts/phase3_play.txt from phase selection through the machine, every task
// (and one tool tried too early) and the plaster chooser to the tick-off pad. Each stop's
// dump is checked for the state, the flags and the sounds, and the screenshots for what
// the child sees in the x-ray window and after it.
#include <algorithm>
#include <filesystem>

#include "shell/GameApplication.h"
#include "engine/render/Image.h"
#include "host/DriverTestSupport.h"

namespace tw::test {
namespace {

class Phase3DriverTest : public DriverTest {
protected:
    std::string script() const { return sourceScript("tests/scenes/scripts/phase3_play.txt", "PHASE3_DIR"); }
};

std::vector<long long> ints(json_t* array, size_t count) {
    std::vector<long long> out;
    for (size_t i = 0; i < std::min(count, json_array_size(array)); ++i)
        out.push_back(json_integer_value(json_array_get(array, i)));
    return out;
}

std::vector<std::string> played(json_t* dump) {
    std::vector<std::string> out;
    for (json_t* e : events(dump, "sound"))
        if (str(e, "op") == "play_effect") out.push_back(str(e, "file"));
    return out;
}

bool visible(json_t* node) { return json_is_true(field(node, "visible")); }

// A layout point's pixel in a 640 x 960 shot.
uint32_t pixelAt(const DecodedImage& im, float x, float y) {
    const int px = static_cast<int>(x * im.width / 768), py = static_cast<int>((1024 - y) * im.height / 1024);
    return im.pixels[static_cast<size_t>(py) * im.width + px];
}
int brightness(uint32_t p) { return ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255); }

TEST_F(Phase3DriverTest, APlayFromTheMachineThroughEveryTaskToTheTickOffPad) {
    options_.assetsDir = TW_ASSET_DIR;
    options_.language = "en";
    DriverRun run = playGame(script());
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 16u);
    auto d = [&](size_t i) { return run.dumps[i].get(); };
    auto state = [&](size_t i, const char* name) { return integer(field(d(i), "state"), name); };
    auto flags = [&](size_t i) { return ints(field(field(d(i), "globals"), "button_enable3"), 4); };
    auto node = [&](size_t i, const std::string& path) { return nodeAt(d(i), "Phase3_View/" + path); };

    for (size_t i = 0; i < run.dumps.size(); ++i) EXPECT_EQ(str(d(i), "scene"), "Phase3_View") << i;

    struct Stop {
        int tool_state, top_bar_hidden;
        std::vector<long long> flags;
        std::vector<std::string> sounds;  // exactly what played since the last stop
    };
    const std::vector<long long> none{0, 0, 0, 0};
    const Stop stops[] = {
        {0, 1, none, {"tumblewick.mp3", "Play button.mp3", "Play button.mp3", "other button.mp3"}},
        {0, 1, none, {"an x ray machine.mp3", "zoomer machine movement.mp3"}},
        {20, 1, none, {"an x ray machine.mp3", "zoomer machine movement.mp3"}},
        {0, 0, none, {"joystick press.mp3"}},
        {27, 1, none, {"other button.mp3", "pick bone partical.mp3"}},
        {0, 0, {5, 0, 0, 0},
         {"oa.mp3", "putting thorn in plates.mp3", "pick bone partical.mp3", "oa.mp3", "putting thorn in plates.mp3",
          "pick bone partical.mp3", "oa.mp3", "putting thorn in plates.mp3", "Goggles Change.m4a"}},
        {0, 0, {5, 0, 0, 0}, {"other button.mp3", "other button.mp3", "other button.mp3"}},
        {50, 1, {5, 0, 0, 0}, {"other button.mp3", "other button.mp3", "bone repair.mp3"}},
        {0, 0, {5, 5, 0, 0}, {"Goggles Change.m4a"}},
        {0, 0, {5, 5, 5, 0}, {"other button.mp3", "other button.mp3", "feeling bit better.mp3", "bone clip.mp3",
                              "Goggles Change.m4a"}},
        {40, 1, {5, 5, 5, 0}, {"other button.mp3", "plaster.mp3", "plaster Pop Up menu.m4a"}},
        {0, 0, {5, 5, 5, 0}, {"other button.mp3"}},
        {25, 1, {5, 5, 5, 2}, {"plaster.mp3", "plaster Pop Up menu.m4a", "plaster Pop Up menu.m4a"}},
        {100, 0, {5, 5, 5, 5}, {"Goggles Change.m4a", "Goggles Change.m4a", "you doing a great job.mp3"}},
        {100, 0, {5, 5, 5, 5}, {}},
        {0, 0, {5, 5, 5, 5}, {}},
    };
    for (size_t i = 0; i < std::size(stops); ++i) {
        SCOPED_TRACE("stop " + std::to_string(i));
        EXPECT_EQ(state(i, "tool_state"), stops[i].tool_state);
        EXPECT_EQ(state(i, "top_bar_hidden"), stops[i].top_bar_hidden);
        EXPECT_EQ(flags(i), stops[i].flags);
        EXPECT_EQ(played(d(i)), stops[i].sounds);
    }

    const double wx = 320.0 / 768, wy = 480.0 / 1024;
    // The machine springs back, its loop stopped; docked, it sits on the patient.
    EXPECT_NEAR(num(node(1, "machine"), "x"), 591 * wx, 0.01);
    EXPECT_NEAR(num(node(1, "machine"), "y"), 476 * wy, 0.01);
    bool loopStopped = false;
    for (json_t* e : events(d(1), "sound")) loopStopped = loopStopped || str(e, "op") == "stop_effect";
    EXPECT_TRUE(loopStopped);
    EXPECT_EQ(state(1, "loop_sound_on"), 0);
    EXPECT_NEAR(num(node(2, "machine"), "x"), 405 * wx, 0.01);
    // The window is open and fixed; the pieces wait in it.
    EXPECT_TRUE(visible(node(3, "magnifier_mask")));
    EXPECT_TRUE(visible(node(3, "xray_head")));
    EXPECT_TRUE(visible(node(3, "bone_pieces[2]")));
    EXPECT_FALSE(visible(node(3, "machine")));
    EXPECT_EQ(num(node(3, "xray_head"), "x"), num(node(15, "xray_head"), "x"));
    // The counters.
    EXPECT_EQ(ints(field(field(d(4), "state"), "pieces_picked"), 3), (std::vector<long long>{2, 0, 0}));
    EXPECT_EQ(state(4, "holding_piece"), 1);
    EXPECT_TRUE(visible(node(4, "held_piece")));
    EXPECT_EQ(ints(field(field(d(5), "state"), "pieces_picked"), 3), (std::vector<long long>{2, 2, 2}));
    EXPECT_TRUE(visible(node(5, "hand_plate/plate_piece")));
    // The setter works at its own place; then the x-ray shows the mended hand.
    EXPECT_NEAR(num(node(7, "tools_in_hand[1]"), "x"), 429 * wx, 0.01);
    EXPECT_EQ(str(node(8, "xray_body"), "picture"), "phase3_X-Ray-Body-2.png");
    EXPECT_FALSE(visible(node(8, "bone_breaks[0]")));
    EXPECT_TRUE(visible(node(9, "applied_bandage")));
    // The chooser, open, then with belt 10 taken.
    EXPECT_NEAR(num(node(10, "plaster_popup"), "scale_x"), 1, 0.01);
    EXPECT_EQ(str(node(10, "plaster_popup/belt_thumbs[4]"), "picture"), "phase3_thu_pad_belt_5.png");
    EXPECT_EQ(str(node(12, "plaster_hand"), "picture"), "phase3_plaster_hand_10.png");
    EXPECT_TRUE(visible(node(12, "plaster_hand")));
    EXPECT_EQ(num(node(13, "plaster_popup/belt_thumbs[9]"), "scale_x"), 0);
    EXPECT_EQ(state(13, "menu_state"), 1) << "the menu opens by itself";
    // The pad comes in as the x-ray ends, and goes.
    EXPECT_NEAR(num(node(14, "pad_layer"), "x"), 0, 40.0);
    EXPECT_FALSE(visible(node(14, "magnifier_mask")));
    EXPECT_FALSE(visible(node(14, "plaster_hand")));
    EXPECT_NEAR(num(node(15, "pad_layer"), "x"), -1000 * wx, 0.5);
    EXPECT_TRUE(visible(node(15, "settings_button")));

    // What the child sees: the dark x-ray picture in the window, then the plain patient.
    const DecodedImage opening = shot("p3_opening.png"), xray = shot("p3_xray.png"), end = shot("p3_end.png");
    ASSERT_EQ(xray.width, 640);
    const float inX = 420, inY = 360;  // inside the window, between the bones, clear of the first machine
    EXPECT_LT(brightness(pixelAt(xray, inX, inY)), brightness(pixelAt(opening, inX, inY)));
    EXPECT_EQ(pixelAt(end, inX, inY), pixelAt(opening, inX, inY)) << "the plain scene once the x-ray is over";
    const float wallX = 20, wallY = 600;  // bare wall outside the window, drawn through the texture
    EXPECT_EQ(pixelAt(xray, wallX, wallY), pixelAt(opening, wallX, wallY));
}

}  // namespace
}  // namespace tw::test
