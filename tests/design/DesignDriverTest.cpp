// The paint studio under the headless driver, played by scripts/paint_studio.txt from the
// splash onwards: the dumps show its members by name (colours as arrays), its stickers
// as nodes with their tags, and Clear parking them far away.
#include <cmath>
#include <map>

#include "host/DriverTestSupport.h"
#include "shell/GameApplication.h"

namespace tw::test {
namespace {

class DesignDriverTest : public DriverTest {
protected:
    static std::vector<long long> ints(json_t* array) {
        std::vector<long long> v;
        for (size_t i = 0; i < json_array_size(array); ++i)
            v.push_back(json_integer_value(json_array_get(array, i)));
        return v;
    }
    // The nodes of a dump that carry sticker tags, by tag.
    static std::map<long long, json_t*> stickers(json_t* dump) {
        std::map<long long, json_t*> out;
        json_t* nodes = field(dump, "nodes");
        for (size_t i = 0; i < json_array_size(nodes); ++i) {
            json_t* n = json_array_get(nodes, i);
            if (integer(n, "tag") >= 999999) out[integer(n, "tag")] = n;
        }
        return out;
    }
};

TEST_F(DesignDriverTest, PaintPlaceDragPinchAndClearByScript) {
    options_.assetsDir = TW_ASSET_DIR;
    options_.language = "en";
    options_.seed = 7;
    DriverRun run =
        playGame(readFile(std::filesystem::path(TW_SOURCE_DIR) / "tests/design/scripts/paint_studio.txt"));
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 3u);
    json_t* opened = run.dumps[0].get();
    json_t* played = run.dumps[1].get();
    json_t* cleared = run.dumps[2].get();

    EXPECT_EQ(str(opened, "scene"), "Design");
    json_t* state = field(opened, "state");
    EXPECT_EQ(ints(field(state, "paint_colour")), (std::vector<long long>{38, 43, 26}));
    EXPECT_EQ(ints(field(state, "rainbow_colour")), (std::vector<long long>{255, 0, 0}));
    for (const char* member :
         {"Design/canvas", "Design/brush", "Design/panel_menu/panel_menu_buttons[4]",
          "Design/Paint2_Button_Panel_Menu", "Design/settings_button", "Design/patient_layer/patient_face"})
        EXPECT_NE(nodeAt(opened, member), nullptr) << member;

    // The rainbow stroke ran 125 window points in ten moves of 12.5 (13 dabs each): 130
    // steps from red towards magenta. The red pencil then ended the rainbow.
    state = field(played, "state");
    EXPECT_EQ(integer(state, "rainbow_on"), 0);
    const auto rainbow = ints(field(state, "rainbow_colour"));
    ASSERT_EQ(rainbow.size(), 3u);
    EXPECT_EQ(rainbow[0], 255);
    EXPECT_NEAR(rainbow[2], 130, 2);
    EXPECT_EQ(integer(state, "sticker_count"), 3);
    auto placed = stickers(played);
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(str(placed[999999], "picture"), "Category1_Clip_Art_1.png");
    EXPECT_TRUE(json_is_true(field(placed[1000000], "flip_x"))) << "dragged to the right";
    EXPECT_NEAR(num(placed[1000000], "x"), 520 * 320 / 768.0, 0.01);
    EXPECT_GT(num(placed[1000001], "scale_x"), 0.45) << "pinched bigger";
    EXPECT_DOUBLE_EQ(num(placed[1000001], "scale_x"), num(placed[1000001], "scale_y"));
    EXPECT_EQ(integer(placed[1000001], "z"), 100);

    auto parked = stickers(cleared);
    ASSERT_EQ(parked.size(), 3u);
    for (auto& [tag, node] : parked) {
        EXPECT_DOUBLE_EQ(num(node, "x"), 54665464.0) << tag;
        EXPECT_DOUBLE_EQ(num(node, "y"), 6465465856.0) << tag;
    }
    EXPECT_EQ(integer(field(cleared, "state"), "sticker_count"), 3);
}

}  // namespace
}  // namespace tw::test
