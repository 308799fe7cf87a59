// The game's screens drawn by both renderers: each row plays a driver script twice, once
// with --renderer software and once with --renderer gles, and compares every shot of
// the one with the same shot of the other. Scripts that take no shots of their own get
// one after every wait, so each screen they pass through is looked at.
//
// New screens join as new rows (a script of theirs, with or without its own shots).
#include <filesystem>
#include <regex>
#include <sstream>

#include "engine/app/Director.h"
#include "engine/base/EngineRandom.h"
#include "engine/app/HostOptions.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/base/Log.h"
#include "engine/platform/HostBridge.h"
#include "engine/render/gles/BackendComparison.h"
#include "host/Driver.h"
#include "host/DriverTestSupport.h"
#include "shell/GameApplication.h"
#include "shell/GameGlobals.h"

namespace tw::test {
namespace {

struct ScreensRow {
    const char* name;
    const char* script;  // under the source tree
    Size frame{640, 960};
};

const ScreensRow kRows[] = {
    {"demo", "scripts/demo.script"},
    {"front_screens", "tests/scenes/scripts/front_screens.txt"},
    {"driver_tour", "tests/host/scripts/driver_tour.txt"},
    {"shell_splash", "tests/host/scripts/shell_splash.txt"},
    {"phase1_wound_care", "tests/scenes/scripts/phase1_play.txt"},
    {"phase2_zoom", "tests/scenes/scripts/phase2_zoom.txt"},
    {"phase3_xray", "tests/scenes/scripts/phase3_play.txt"},
    {"phase4_gift", "tests/scenes/scripts/phase4_gift.txt"},
    {"paint_studio", "tests/design/scripts/paint_studio.txt"},
    // Frames of other shapes: the margins, and the window's edge that clips the rest.
    {"every_screen_20x9", "tests/scenes/scripts/every_screen_tour.txt", {1080, 2400}},
    {"every_screen_3x4", "tests/scenes/scripts/every_screen_tour.txt", {1536, 2048}},
};

// The script with its output folder (@OUT@, PHASE1_DIR and the like) set to `dir`; a
// shot after every wait and every drag where it takes none of its own.
std::string prepared(const std::string& text, const std::string& dir) {
    const std::string withOut = std::regex_replace(
        std::regex_replace(text, std::regex("@OUT@|\\b[A-Z][A-Z0-9]*_DIR\\b"), dir), std::regex("@SHOT@"),
        dir + "/shot.png");
    if (withOut.find("\nshot ") != std::string::npos || withOut.rfind("shot ", 0) == 0) return withOut;
    std::istringstream in(withOut);
    std::ostringstream out;
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        out << line << '\n';
        if (line.rfind("wait ", 0) == 0 || line.rfind("frames ", 0) == 0 || line.rfind("drag ", 0) == 0) {
            char name[32];
            std::snprintf(name, sizeof name, "/%03d.png", ++n);
            out << "shot " << dir << name << '\n';
        }
    }
    return out.str();
}

class GlesScreens : public ::testing::TestWithParam<ScreensRow> {
protected:
    void SetUp() override {
        if (const std::string why = whyNoGles(); !why.empty()) GTEST_SKIP() << "no OpenGL ES here: " << why;
        setLogEcho(false);
    }
    void TearDown() override {
        Director::reset();
        HostBridge::instance().clear();
        AudioPlayer::setInstance(nullptr);
        setLogEcho(true);
    }
    // Plays the row's script with one renderer; the shots land in `dir`.
    void play(const std::string& renderer, const std::filesystem::path& dir) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        resetGameGlobals();
        // Both runs draw the same particles and tile orders.
        seedEngineRandom(1);
        HostOptions options;
        options.headless = true;
        options.scriptPath = "-";
        options.assetsDir = TW_ASSET_DIR;
        options.language = "en";
        options.settingsFile = (dir / "settings.xml").string();
        options.renderer = renderer;
        options.frame = GetParam().frame;
        std::istringstream in(
            prepared(readFile(std::filesystem::path(TW_SOURCE_DIR) / GetParam().script), dir.string()));
        std::ostringstream out, err;
        int code = -1;
        {
            std::unique_ptr<Application> app = createGameApplication();
            code = runDriver(options, *app, in, out, err);
            Director::reset();
        }
        ASSERT_EQ(code, 0) << renderer << ": " << err.str();
    }
};

TEST_P(GlesScreens, EveryShotMatchesTheSoftwareRenderer) {
    const auto base = std::filesystem::path(comparisonDir("screens")) / GetParam().name;
    play("software", base / "software-run");
    play("gles", base / "gles-run");
    int shots = 0;
    for (const auto& entry : std::filesystem::directory_iterator(base / "software-run")) {
        if (entry.path().extension() != ".png") continue;
        ++shots;
        const std::string shot = entry.path().filename().string();
        SCOPED_TRACE(shot);
        Picture software, gles;
        ASSERT_TRUE(readPicture(entry.path().string(), software));
        ASSERT_TRUE(readPicture((base / "gles-run" / shot).string(), gles)) << "the GPU run took no " << shot;
        EXPECT_TRUE(samePicture(software, gles, base.string(), entry.path().stem().string()));
    }
    EXPECT_GT(shots, 0);
}

INSTANTIATE_TEST_SUITE_P(Scripts, GlesScreens, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<ScreensRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tw::test
