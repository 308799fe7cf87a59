// The back key against every delayed screen change the player starts from character
// selection on, at every frame of it: the game itself under the headless driver. One row
// per move of the table of moves (phase selection's five phase buttons and its back
// arrow, each phase's and the studio's previous and menu buttons, character selection's
// patient), one play per row: the move is tapped, the back key comes 0, 1, 2 ... frames
// later, and a second after it the screen is where the back key of the screen shown
// when it came leads: character selection from phase selection, the phases and the
// studio; the title from character selection. Neither the old screen's delayed move nor
// its transition comes after it, one back handler runs, and no other screen is made.
// Each round starts on character selection with patient 3 picked, so the character
// selection that back makes shows as the patient set back to 1.
#include <cmath>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "host/DriverTestSupport.h"

namespace tw::test {
namespace {

// Coordinates are the 768 x 1024 layout. From the splash to character selection with
// its buttons in; then patient 3 picked and the patient tapped (phase selection with its
// buttons in).
constexpr const char* kLaunch = "wait 0.5\ntap 398 236\nwait 2.5\ntap 370 450\nwait 3.5\n";
constexpr const char* kPickPatient3 = "tap 600 460\nwait 1.8\n";
constexpr const char* kToPhaseSelect = "tap 310 712\nwait 2.4\n";
// Phase selection's buttons, and after each the wait into its phase or the studio with
// the top bar up (phases 1 to 3 show it once their machine has done its part).
const char* const kPhaseScenes[5] = {"Phase1_View", "Phase2_View", "Phase3_View", "Phase4_View", "Design"};
const char* const kPhaseButtons[5] = {"tap 140 650\n", "tap 380 650\n", "tap 620 650\n", "tap 250 350\n",
                                      "tap 510 350\n"};
const char* const kTopBarUp[5] = {
    "wait 3\ndrag 784 512 600 505 0.2 4\nwait 1\ntap 50 880\nwait 0.8\n",
    "wait 3\ndrag 684 312 520 340 0.3 6\nwait 1\ntap 50 880\nwait 2.4\n",
    "wait 1.5\ntouch began 1 600 476\nframes 1\ntouch moved 1 520 490\nframes 1\n"
    "touch moved 1 450 494\nframes 1\ntouch ended 1 450 494\nwait 1\ntap 50 880\nwait 1.3\n",
    "wait 0.8\n",
    "wait 0.8\n"};
constexpr const char* kSelection = "SelectionView";
constexpr const char* kTitle = "HelloWorld";

// One move of the table: the tap on `from` leads to `to` after `delay`, through a
// transition of `transition` seconds (0: none).
struct Move {
    std::string id, from, to;
    std::string reach;  // from character selection, patient 3 picked, to `from` ready for the tap
    std::string tap;
    float delay, transition;
    int lastOffset;  // frames after the tap, up to this one: past the whole change
};

// How a row is named in test output.
void PrintTo(const Move& m, std::ostream* os) { *os << m.id; }

std::vector<Move> moves() {
    std::vector<Move> out;
    const std::string phaseSelect = kToPhaseSelect;
    for (int i = 0; i < 5; ++i)
        out.push_back({std::string("PhaseSelectTo") + kPhaseScenes[i], "Phase_Select", kPhaseScenes[i], phaseSelect,
                       kPhaseButtons[i], 0.2f, 0.3f, 40});
    out.push_back({"PhaseSelectBackArrow", "Phase_Select", kSelection, phaseSelect, "tap 120 870\n", 0.3f, 0.3f, 40});
    for (int i = 0; i < 5; ++i) {
        const std::string in = phaseSelect + kPhaseButtons[i] + kTopBarUp[i];
        // The previous button waits under the closed menu; the menu button needs it open.
        out.push_back({std::string(kPhaseScenes[i]) + "Previous", kPhaseScenes[i], "Phase_Select", in, "tap 120 800\n",
                       0.4f, 0, 40});
        out.push_back({std::string(kPhaseScenes[i]) + "Menu", kPhaseScenes[i], kSelection,
                       in + "tap 120 920\nwait 0.7\n", "tap 120 800\n", 0.4f, 0, 40});
    }
    // Its transition lasts half a second: the offsets go on past its end.
    out.push_back({"SelectionPatient", kSelection, "Phase_Select", "", "tap 310 712\n", 0.5f, 0.5f, 62});
    return out;
}

struct Shown {
    std::string scene;
    bool inTransition;
};

// The screen shown `offset` frames after the tap's own frame: the delayed move is made
// on the frame its delay ends, and a transition shows its incoming screen.
Shown shownAt(const Move& m, int offset) {
    const long frame = offset + 1;
    const long change = std::lround(m.delay * 60), handover = change + std::lround(m.transition * 60);
    if (frame < change) return {m.from, false};
    return {m.to, frame < handover};
}

std::string backFrom(const std::string& scene) { return scene == kSelection ? kTitle : kSelection; }

// The screens whose analytics hits a dump's logs carry ("...&cd=NAME&...").
std::vector<std::string> screenHits(json_t* dump) {
    std::vector<std::string> out;
    for (json_t* e : logs(dump, "GoogleAnalytics:")) {
        const std::string text = str(e, "text");
        const size_t at = text.find("&cd=");
        if (at == std::string::npos) continue;
        out.push_back(text.substr(at + 4, text.find('&', at + 4) - at - 4));
    }
    return out;
}

long long patient(json_t* dump) { return integer(field(dump, "globals"), "all_character"); }

class BackKeyDriverTest : public DriverTest, public ::testing::WithParamInterface<Move> {};

TEST_P(BackKeyDriverTest, BackLeadsWhereTheShownScreensBackLeadsAtEveryFrameOfTheMove) {
    const Move& m = GetParam();
    options_.assetsDir = TW_ASSET_DIR;
    options_.language = "en";
    options_.seed = 3;
    // One round per offset: a dump just before the back key and one a second after it,
    // then on from character selection (by the title where back led there).
    std::string script = kLaunch;
    for (int k = 0; k <= m.lastOffset; ++k) {
        script += kPickPatient3 + m.reach + m.tap + "frames " + std::to_string(k) + "\ndump\nkey back\nwait 1\ndump\n";
        script += backFrom(shownAt(m, k).scene) == kTitle ? "wait 0.2\ntap 370 450\nwait 3\n" : "wait 0.8\n";
    }
    DriverRun run = playGame(script);
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 2u * (m.lastOffset + 1));

    std::set<std::pair<std::string, bool>> seen;
    for (int k = 0; k <= m.lastOffset; ++k) {
        SCOPED_TRACE("back " + std::to_string(k) + " frames after the tap");
        json_t* before = run.dumps[2 * k].get();
        json_t* after = run.dumps[2 * k + 1].get();
        const Shown shown = shownAt(m, k);
        seen.insert({shown.scene, shown.inTransition});

        // Where the key came: the move as its table says, patient 3 carried past
        // character selection.
        EXPECT_EQ(str(before, "scene"), shown.scene);
        EXPECT_EQ(!json_is_null(field(before, "transition")), shown.inTransition);
        if (shown.scene != kSelection) {
            EXPECT_EQ(patient(before), 3);
        }

        // Where it led: that screen's back, one handler, no screen made but its own.
        const std::string target = backFrom(shown.scene);
        EXPECT_EQ(str(after, "scene"), target);
        EXPECT_TRUE(json_is_null(field(after, "transition")));
        EXPECT_EQ(patient(after), target == kSelection ? 1 : patient(before));
        EXPECT_EQ(logs(after, "Tested OK").size(), 1u);
        EXPECT_EQ(screenHits(after), target == kTitle ? std::vector<std::string>{kTitle} : std::vector<std::string>{});
        // A round gone wrong leaves the next one elsewhere: the first is the one to read.
        if (HasFailure()) return;
    }
    // The offsets span the whole move: before it, every frame of its transition, after.
    EXPECT_EQ(seen.size(), m.transition > 0 ? 3u : 2u);
}

INSTANTIATE_TEST_SUITE_P(EveryMove, BackKeyDriverTest, ::testing::ValuesIn(moves()),
                         [](const ::testing::TestParamInfo<Move>& info) { return info.param.id; });

}  // namespace
}  // namespace tw::test
