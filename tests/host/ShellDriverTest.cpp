// The game itself under the headless driver: launch, the host's squeeze and a tap on the
// splash's play picture, everything read back from the dumps.
#include "DriverTestSupport.h"
#include "shell/GameApplication.h"
#include "shell/GameGlobals.h"

namespace tw::test {
namespace {

class ShellDriverTest : public DriverTest {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        resetGameGlobals();
        options_.assetsDir = TW_ASSET_DIR;
    }
    static std::vector<std::string> hostCalls(json_t* dump) {
        std::vector<std::string> out;
        for (json_t* e : events(dump, "host")) out.push_back(str(e, "call"));
        return out;
    }
    static bool logged(json_t* dump, const std::string& text) {
        for (json_t* e : events(dump, "log"))
            if (str(e, "text") == text) return true;
        return false;
    }
};

TEST_F(ShellDriverTest, LaunchSqueezeAndPlayTapShowInTheDumps) {
    DriverRun run = playGame(readFile(std::filesystem::path(TW_SOURCE_DIR) / "tests/host/scripts/shell_splash.txt"));
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 6u);

    // Launch: the splash, globals at their launch values, the more-apps button hidden.
    json_t* d = run.dumps[0].get();
    EXPECT_EQ(str(d, "scene"), "SplashActivity");
    json_t* g = field(d, "globals");
    EXPECT_EQ(integer(g, "all_character"), 1);
    EXPECT_EQ(integer(g, "all_sound"), 3);
    EXPECT_EQ(num(g, "ScalePixels"), 100);
    EXPECT_EQ(json_array_size(field(g, "button_enable")), 5u);
    EXPECT_EQ(hostCalls(d), (std::vector<std::string>{"hideMore"}));
    EXPECT_NE(nodeAt(d, "SplashActivity/splash_picture"), nullptr);
    ASSERT_NE(nodeAt(d, "SplashActivity/play_picture"), nullptr);
    EXPECT_EQ(str(nodeAt(d, "SplashActivity/play_picture"), "picture"), "play_portrait.png");
    EXPECT_NEAR(num(field(d, "state"), "scale_x"), 320.0 / 768, 1e-6);
    EXPECT_NEAR(num(field(d, "volumes"), "music"), 0.5, 1e-6);

    // The squeeze: handed over, logged, then half a second of scaling from the top.
    d = run.dumps[1].get();
    EXPECT_EQ(num(field(d, "globals"), "ScalePixels"), 91);
    EXPECT_FALSE(json_is_true(field(field(d, "globals"), "IsScaleWithAnimation")));
    EXPECT_TRUE(logged(d, "90 View Scale"));
    json_t* layer = nodeAt(d, "SplashActivity");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(integer(layer, "actions"), 1);
    EXPECT_EQ(json_number_value(json_array_get(field(layer, "anchor"), 0)), 0.5);
    EXPECT_EQ(json_number_value(json_array_get(field(layer, "anchor"), 1)), 1.0);
    double midway = num(nodeAt(run.dumps[2].get(), "SplashActivity"), "scale_y");
    EXPECT_LT(midway, 1.0);
    EXPECT_GT(midway, 0.91);
    layer = nodeAt(run.dumps[3].get(), "SplashActivity");
    EXPECT_NEAR(num(layer, "scale_y"), 0.91, 1e-6);
    EXPECT_EQ(integer(layer, "actions"), 0);

    // The tap: the music, "method called", the title screen on the next frame.
    d = run.dumps[4].get();
    json_t* music = field(d, "music");
    EXPECT_EQ(str(music, "file"), "BGM.mp3");
    EXPECT_TRUE(json_is_true(field(music, "loop")));
    EXPECT_NEAR(num(field(d, "volumes"), "music"), 0.2, 1e-6);
    EXPECT_TRUE(logged(d, "method called"));
    EXPECT_EQ(str(d, "scene"), "HelloWorld");

    // The ad callback: a message box and the stored flag.
    d = run.dumps[5].get();
    auto boxes = events(d, "message_box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(str(boxes[0], "text"), "AdColony ad Available");
    EXPECT_EQ(str(boxes[0], "title"), "AdColony ad Available");
    EXPECT_TRUE(json_is_true(field(field(d, "settings"), "isAdColonyAdAvailable")));
}


// Bad input from the host side is logged and the game plays on: squeeze strings read by
// the C rule (saturating), bridge messages that are not JSON, have the wrong shape or
// name no selector, and a stored-settings file that cannot be read.
TEST_F(ShellDriverTest, BadHostInputIsLoggedAndTheGamePlaysOn) {
    const char* const brokenSettings[] = {"", "<settings><bool key=\"isAdCol", "this is not xml at all"};
    for (const char* content : brokenSettings) {
        SCOPED_TRACE(std::string("settings file: '") + content + "'");
        { std::ofstream(options_.settingsFile, std::ios::trunc) << content; }
        DriverRun run = playGame(
            "host scale abc\nframes 1\ndump\n"
            "host scale \nframes 1\ndump\n"
            "host scale -5\nframes 1\ndump\n"
            "host scale  42x\nframes 1\ndump\n"
            "host scale 99999999999\nframes 1\ndump\n"
            "bridge this is not json\n"
            "bridge {\"selector\": 7, \"params\": []}\n"
            "bridge {\"selector\": \"ChangeLabelSelector\", \"params\": {}}\n"
            "frames 1\ndump\n"
            "host ad-available\nframes 1\n"
            "host scale 99\nwait 0.6\ntap 398 236\nframes 1\ndump\nquit\n");
        ASSERT_EQ(run.code, 0) << run.err;
        ASSERT_EQ(run.dumps.size(), 7u);
        const struct {
            const char* line;
            double pixels;
        } squeezes[] = {{"0 View Scale", 1},
                        {"0 View Scale", 1},
                        {"-5 View Scale", -4},
                        {"42 View Scale", 43},
                        {"2147483647 View Scale", 2147483648.0}};
        for (size_t i = 0; i < 5; ++i) {
            json_t* d = run.dumps[i].get();
            EXPECT_TRUE(logged(d, squeezes[i].line)) << i;
            EXPECT_EQ(num(field(d, "globals"), "ScalePixels"), squeezes[i].pixels) << i;
        }
        EXPECT_EQ(logs(run.dumps[4].get(), "ScaleMyView: \"99999999999\" is beyond the range").size(), 1u);
        // Three bridge messages, three log lines, each dropped.
        auto bridge = logs(run.dumps[5].get(), "Bridge: ");
        ASSERT_EQ(bridge.size(), 3u);
        for (json_t* e : bridge) EXPECT_NE(str(e, "text").find("dropped"), std::string::npos) << str(e, "text");
        // The store starts over and takes the flag; the game still starts on a tap.
        json_t* last = run.dumps[6].get();
        EXPECT_TRUE(json_is_true(field(field(last, "settings"), "isAdColonyAdAvailable")));
        EXPECT_TRUE(logged(last, "method called"));
        EXPECT_EQ(str(last, "scene"), "HelloWorld");
    }
}

}  // namespace
}  // namespace tw::test
