// Wound care end to end: the game itself under the headless driver, played by
// scripts/phase1_play.txt from phase selection through the machine and every tool to the
// tick-off pad. Each stop's dump is checked for the state, the flags and the sounds, and
// the screenshots for what the child sees through the glass and around it.
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "shell/GameApplication.h"
#include "engine/render/Image.h"
#include "host/DriverTestSupport.h"

namespace tw::test {
namespace {

class Phase1DriverTest : public DriverTest {
protected:
    std::string script() const { return sourceScript("tests/scenes/scripts/phase1_play.txt", "PHASE1_DIR"); }
};

std::vector<long long> ints(json_t* array) {
    std::vector<long long> out;
    for (size_t i = 0; i < json_array_size(array); ++i) out.push_back(json_integer_value(json_array_get(array, i)));
    return out;
}

std::vector<std::string> played(json_t* dump) {
    std::vector<std::string> out;
    for (json_t* e : events(dump, "sound"))
        if (str(e, "op") == "play_effect") out.push_back(str(e, "file"));
    return out;
}

bool has(const std::vector<std::string>& list, const char* s) { return std::find(list.begin(), list.end(), s) != list.end(); }

// A layout point's pixel in a 640 x 960 shot.
uint32_t pixelAt(const DecodedImage& im, float x, float y) {
    const int px = static_cast<int>(x * im.width / 768), py = static_cast<int>((1024 - y) * im.height / 1024);
    return im.pixels[static_cast<size_t>(py) * im.width + px];
}
int brightness(uint32_t p) { return ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255); }

TEST_F(Phase1DriverTest, APlayFromPhaseSelectionThroughEveryToolToTheTickOffPad) {
    options_.assetsDir = TW_ASSET_DIR;
    options_.language = "en";
    options_.seed = 5;
    DriverRun run = playGame(script());
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 13u);
    auto d = [&](size_t i) { return run.dumps[i].get(); };
    auto state = [&](size_t i, const char* name) { return integer(field(d(i), "state"), name); };
    auto flags = [&](size_t i) { return ints(field(field(d(i), "globals"), "button_enable")); };

    for (size_t i = 0; i < run.dumps.size(); ++i) EXPECT_EQ(str(d(i), "scene"), "Phase1_View") << i;

    struct Stop {
        int tool_state, top_bar_hidden;
        std::vector<long long> flags;
        std::vector<const char*> sounds;  // among those played since the last stop
    };
    const Stop stops[] = {
        {0, 1, {0, 0, 0, 0, 0}, {"hey doctor i am feeling ill.mp3"}},
        {351, 1, {0, 0, 0, 0, 0}, {"zoomer machine movement.mp3"}},
        {0, 0, {0, 0, 0, 0, 0}, {"joystick press.mp3"}},
        {1, 1, {0, 0, 0, 0, 0}, {"Zoom view Machine.mp3", "there is a thorns.mp3", "remove thorns.mp3", "ouch.mp3"}},
        {10, 1, {0, 0, 0, 0, 0}, {"putting thorn in plates.mp3"}},
        {0, 0, {5, 0, 0, 0, 0}, {"Goggles Change.m4a"}},
        {0, 0, {5, 5, 0, 0, 0}, {"band aid.mp3", "feeling bit better.mp3", "Goggles Change.m4a"}},
        {3, 1, {5, 5, 0, 0, 0}, {"be gentle.mp3", "Tissue.mp3"}},
        {10, 1, {5, 5, 2, 0, 0}, {}},
        {0, 0, {5, 5, 5, 5, 0}, {"the oinment will help me.mp3", "tube press.mp3", "feeling bit better.mp3"}},
        {500, 0, {5, 5, 5, 5, 5}, {"aa ice.mp3", "Tissue.mp3", "Goggles Change.m4a", "thank you doctor.mp3"}},
        {500, 0, {5, 5, 5, 5, 5}, {}},
        {0, 0, {5, 5, 5, 5, 5}, {}},
    };
    for (size_t i = 0; i < std::size(stops); ++i) {
        SCOPED_TRACE("stop " + std::to_string(i));
        EXPECT_EQ(state(i, "tool_state"), stops[i].tool_state);
        EXPECT_EQ(state(i, "top_bar_hidden"), stops[i].top_bar_hidden);
        EXPECT_EQ(flags(i), stops[i].flags);
        const auto sounds = played(d(i));
        for (const char* s : stops[i].sounds) EXPECT_TRUE(has(sounds, s)) << s;
    }

    // The counters as the dumps show them.
    EXPECT_EQ(ints(field(field(d(3), "state"), "thorn_plucked")), (std::vector<long long>{1, 0, 0}));
    EXPECT_EQ(state(3, "holding_thorn"), 1);
    EXPECT_EQ(integer(nodeAt(d(3), "Phase1_View/hand_plate"), "actions"), 1) << "the plate slides in";
    EXPECT_EQ(ints(field(field(d(5), "state"), "thorn_plucked")), (std::vector<long long>{1, 1, 1}));
    EXPECT_EQ(ints(field(field(d(6), "state"), "bandage_applied")), (std::vector<long long>{2, 2}));
    EXPECT_EQ(integer(nodeAt(d(7), "Phase1_View/zoom_layer/dirt_wound"), "opacity"), 255 - 93 * 2);
    EXPECT_FALSE(json_is_true(field(nodeAt(d(8), "Phase1_View/zoom_layer/dirt_wound"), "visible")));
    EXPECT_EQ(ints(field(field(d(9), "state"), "cream_applied")), (std::vector<long long>{2, 2, 2}));
    EXPECT_FALSE(json_is_true(field(nodeAt(d(10), "Phase1_View/zoom_layer/bump_wound"), "visible")));
    EXPECT_EQ(state(10, "menu_state"), 1) << "the menu opens by itself";
    EXPECT_FALSE(json_is_true(field(nodeAt(d(10), "Phase1_View/magnifier_mask"), "visible")));
    EXPECT_NEAR(num(nodeAt(d(11), "Phase1_View/pad_layer"), "x"), 0, 10.0) << "the pad on screen, settling";
    EXPECT_NEAR(num(nodeAt(d(12), "Phase1_View/pad_layer"), "x"), -1000 * 320.0 / 768, 1.0) << "and gone again";
    EXPECT_EQ(state(12, "loop_sound_on"), 0);

    // What the child sees. Through the hole the magnified patient, not the dimmed scene
    // around it; after the end, the plain scene again.
    const DecodedImage opening = shot("p1_opening.png"), glass = shot("p1_glass.png"), end = shot("p1_end.png");
    ASSERT_EQ(glass.width, 640);
    const float holeX = 384, holeY = 472;  // the hole's middle when the glass opens
    int differ = 0, samples = 0;
    for (int i = -4; i <= 4; ++i)
        for (int j = -4; j <= 4; ++j, ++samples)
            differ += pixelAt(glass, holeX + i * 15, holeY + j * 15) != pixelAt(opening, holeX + i * 15, holeY + j * 15);
    EXPECT_GT(differ, samples / 3) << "the hole shows the larger patient, not the plain one";
    EXPECT_GT(brightness(pixelAt(glass, holeX, holeY)), 200) << "not darkened";
    const float wallX = 20, wallY = 600;  // bare wall, far from the glass
    EXPECT_LT(brightness(pixelAt(glass, wallX, wallY)), brightness(pixelAt(opening, wallX, wallY))) << "dimmed around the glass";
    EXPECT_EQ(pixelAt(end, wallX, wallY), pixelAt(opening, wallX, wallY)) << "the plain scene once the glass is gone";
}

// The same seed plays the same game, dump for dump; the thorns' delays follow the seed.
TEST_F(Phase1DriverTest, TheSameSeedPlaysTheSameGame) {
    options_.assetsDir = TW_ASSET_DIR;
    options_.language = "en";
    std::string opening = script();
    opening = opening.substr(0, opening.find("# 1:")) + "quit\n";
    std::vector<std::vector<long long>> delays;
    std::string first;
    for (long seed : {11L, 11L, 12L, 13L}) {
        options_.seed = seed;
        DriverRun run = playGame(opening);
        ASSERT_EQ(run.code, 0) << run.err;
        ASSERT_EQ(run.dumps.size(), 1u);
        // What the scene is and holds (the log has process-wide one-time notes).
        std::string picture;
        for (const char* part : {"state", "nodes", "globals", "time"}) {
            char* text = json_dumps(field(run.dumps[0].get(), part), JSON_COMPACT | JSON_ENCODE_ANY);
            picture += text ? text : "";
            std::free(text);
        }
        if (first.empty()) {
            first = picture;
        } else if (seed == 11) {
            EXPECT_EQ(picture, first);
        }
        delays.push_back(ints(field(field(run.dumps[0].get(), "state"), "thorn_delays")));
        for (long long d : delays.back()) EXPECT_TRUE(d >= 2 && d <= 4) << d;
    }
    EXPECT_TRUE(delays[2] != delays[0] || delays[3] != delays[0]) << "other seeds, other delays";
}

}  // namespace
}  // namespace tw::test
