// The front road end to end: the game itself under the headless driver, played by the
// script in scripts/front_screens.txt, with the analytics hits going to a loopback
// server. Each stop's dump is checked for the scene, the globals, the host calls, the
// sounds and the hits, in order.
#include <map>

#include "shell/GameApplication.h"
#include "engine/platform/LoopbackHttpServer.h"
#include "host/DriverTestSupport.h"

namespace tw::test {
namespace {

// The fresh world drops the loopback endpoint with the test: later tests never aim at it.
class FrontRoadTest : public DriverTest {};

std::vector<std::string> hostCalls(json_t* dump) {
    std::vector<std::string> out;
    for (json_t* e : events(dump, "host")) out.push_back(str(e, "call"));
    return out;
}

// The sound calls of a dump as "op file" or "op volume".
std::vector<std::string> soundCalls(json_t* dump) {
    std::vector<std::string> out;
    for (json_t* e : events(dump, "sound")) {
        std::string s = str(e, "op");
        if (json_t* f = field(e, "file"); json_is_string(f)) s += " " + std::string(json_string_value(f));
        if (json_t* v = field(e, "volume"); json_is_number(v)) s += " " + std::to_string(json_number_value(v)).substr(0, 3);
        out.push_back(s);
    }
    return out;
}

long long global(json_t* dump, const char* name) { return integer(field(dump, "globals"), name); }

TEST_F(FrontRoadTest, SplashTitleSelectionSwapBackAgainPhaseSelectionAndBack) {
    LoopbackHttpServer server;
    options_.assetsDir = TW_ASSET_DIR;
    options_.language = "en";
    options_.analyticsUrl = server.url("");
    options_.propertyId = "UA-0000-1";
    DriverRun run = playGame(readFile(std::filesystem::path(TW_SOURCE_DIR) / "tests/scenes/scripts/front_screens.txt"));
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 8u);
    auto d = [&](size_t i) { return run.dumps[i].get(); };

    struct Stop {
        const char* scene;
        long long character, sound;
        std::vector<std::string> host;
        std::vector<std::string> sounds;
    };
    const std::vector<std::string> selectionCalls{"showMore", "showInterstitialAd", "mainScreenFalse"};
    const Stop stops[] = {
        {"SplashActivity", 1, 3, {"hideMore"}, {"music_volume 0.5"}},
        {"HelloWorld", 1, 1, {"mainScreenTrue", "showMore"},
         {"play_music BGM.mp3", "music_volume 0.2", "play_effect tumblewick.mp3"}},
        {"HelloWorld", 1, 1, {},
         {"play_effect other button.mp3", "effects_volume 0.0", "music_volume 0.0", "play_effect other button.mp3",
          "effects_volume 1.0", "music_volume 0.5"}},
        {"SelectionView", 1, 1, selectionCalls, {"play_effect Play button.mp3"}},
        {"HelloWorld", 3, 1, {"mainScreenTrue", "showMore"},
         {"play_effect other button.mp3", "play_effect Goggles Change.m4a"}},
        {"SelectionView", 1, 1, selectionCalls, {"play_effect tumblewick.mp3", "play_effect Play button.mp3"}},
        {"Phase_Select", 1, 1, {"showMore", "mainScreenFalse"}, {"stop_all_effects", "play_effect Play button.mp3"}},
        {"SelectionView", 1, 1, selectionCalls, {"play_effect other button.mp3"}},
    };
    for (size_t i = 0; i < std::size(stops); ++i) {
        SCOPED_TRACE("dump " + std::to_string(i));
        const Stop& s = stops[i];
        EXPECT_EQ(str(d(i), "scene"), s.scene);
        EXPECT_TRUE(json_is_null(field(d(i), "transition")));
        EXPECT_EQ(global(d(i), "all_character"), s.character);
        EXPECT_EQ(global(d(i), "all_sound"), s.sound);
        EXPECT_EQ(hostCalls(d(i)), s.host);
        EXPECT_EQ(soundCalls(d(i)), s.sounds);
    }

    // The swap was under way when the back key struck, and nothing of it followed.
    EXPECT_EQ(logs(d(4), "Tested OK").size(), 1u);
    EXPECT_EQ(logs(d(7), "Tested OK").size(), 0u) << "the arrow, not the key";
    json_t* music = field(d(7), "music");
    EXPECT_EQ(str(music, "file"), "BGM.mp3");
    EXPECT_TRUE(json_is_true(field(music, "playing"))) << "the sound switch only changes volumes";
    json_t* selection = d(7);
    EXPECT_EQ(integer(field(selection, "state"), "swap_busy"), 0);
    ASSERT_NE(nodeAt(selection, "SelectionView/character_buttons[2]"), nullptr);
    EXPECT_EQ(str(nodeAt(selection, "SelectionView/patient_faces[0]"), "path"), "SelectionView/patient_faces[0]");

    // One hit per title and phase selection made, none for the splash or selection.
    std::vector<std::string> screens;
    for (const std::string& r : server.requests()) {
        EXPECT_EQ(r.rfind("GET /collect?v=1&ul=en-us&t=appview&sr=320x480&an=Tumblewick&a=448166238&tid=UA-0000-1&", 0),
                  0u)
            << r;
        const size_t cd = r.find("&cd=");
        screens.push_back(r.substr(cd + 4, r.find('&', cd + 1) - cd - 4));
    }
    EXPECT_EQ(screens, (std::vector<std::string>{"HelloWorld", "HelloWorld", "PhaseSelect"}));
    std::map<std::string, int> answered;
    for (auto& dump : run.dumps)
        for (json_t* e : events(dump.get(), "http"))
            if (json_is_integer(field(e, "status")) && integer(e, "status") == 200) ++answered[str(e, "url")];
    int total = 0;
    for (auto& [url, n] : answered) total += n;
    EXPECT_EQ(total, 3) << "every hit answered 200 and logged";
}

}  // namespace
}  // namespace tw::test
