// Every asset the game asks the caches, the particle reader and the audio player for
// during a playthrough must be on the game's asset list: a name the list lacks is a
// picture or sound the pack (placeholder or real) does not hold. The playthrough grows
// with the screens.
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>

#include "shell/AssetCatalogue.h"
#include "shell/GameApplication.h"
#include "engine/base/AssetRequests.h"
#include "host/DriverTestSupport.h"

namespace tw::test {
namespace {

using AssetRequestsTest = DriverTest;

const char* kindName(AssetRequestKind k) {
    switch (k) {
        case AssetRequestKind::Picture: return "picture";
        case AssetRequestKind::FrameList: return "frame list";
        case AssetRequestKind::Frame: return "frame";
        case AssetRequestKind::Particle: return "particle";
        case AssetRequestKind::Sound: return "sound";
    }
    return "?";
}

TEST_F(AssetRequestsTest, EveryNameAskedForInAPlaythroughIsOnTheAssetList) {
    std::set<std::pair<AssetRequestKind, std::string>> asked;
    setAssetRequestObserver([&](AssetRequestKind k, const std::string& name) { asked.insert({k, name}); });
    // However the playthrough ends, nothing watches with this test's list after it.
    struct StopWatching {
        ~StopWatching() { setAssetRequestObserver({}); }
    } stopWatching;

    // The road so far: splash, title (sound off and on), character selection with every
    // patient, phase selection and back; then full plays of wound care, the zoom glass, the
    // x-ray, the get-well gift with two toys chosen, and the paint studio.
    options_.assetsDir = TW_ASSET_DIR;
    for (const char* name : {"scenes/scripts/front_screens.txt", "scenes/scripts/phase1_play.txt",
                             "scenes/scripts/phase2_zoom.txt", "scenes/scripts/phase3_play.txt",
                             "scenes/scripts/phase4_gift.txt", "design/scripts/paint_studio.txt"}) {
        std::string script = readFile(std::filesystem::path(TW_SOURCE_DIR) / "tests" / name);
        // Screenshots land in the test's own folder.
        for (const char* mark : {"PHASE1_DIR", "PHASE3_DIR", "PHASE4_DIR"})
            for (size_t at = script.find(mark); at != std::string::npos; at = script.find(mark, at))
                script.replace(at, std::strlen(mark), dir_.string());
        std::istringstream in(script);
        std::ostringstream out, err;
        int code;
        {
            std::unique_ptr<Application> app = createGameApplication();
            code = runDriver(options_, *app, in, out, err);
            Director::reset();
        }
        EXPECT_EQ(code, 0) << name << ": " << err.str();
    }
    setAssetRequestObserver({});

    std::set<AssetRequestKind> kinds;
    for (const auto& [kind, name] : asked) {
        kinds.insert(kind);
        const bool listed = kind == AssetRequestKind::Frame ? game::isCataloguedFrame(name) : game::isCatalogued(name);
        EXPECT_TRUE(listed) << "the game asked for the " << kindName(kind) << " \"" << name
                            << "\", which the asset list does not name";
    }
    // The watch itself works: the front screens show pictures, play sounds and burst stars.
    EXPECT_TRUE(kinds.count(AssetRequestKind::Picture));
    EXPECT_TRUE(kinds.count(AssetRequestKind::Sound));
    EXPECT_TRUE(kinds.count(AssetRequestKind::Particle));
    // The gift was played: its box, a card, a toy and its confetti were asked for.
    for (const char* name : {"phase4_toy_gift-box.png", "phase4_toy_thumb_5.png", "phase4_toy_or_3.png"})
        EXPECT_TRUE(asked.count({AssetRequestKind::Picture, name})) << name;
    EXPECT_TRUE(asked.count({AssetRequestKind::Particle, "phase_don.plist"}));
}

}  // namespace
}  // namespace tw::test
