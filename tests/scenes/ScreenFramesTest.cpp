// Every screen on the frames of the phones and tablets children hold: the game itself
// plays one tour of its screens (tests/scenes/scripts/every_screen_tour.txt) on each frame of
// the table, and each stop is held against the same stop on the 2:3 frame. Nothing of a
// layout moves (every node keeps its window-point box), all of the window is on the
// frame, and where the frame shows margins beside the window they carry on the
// screen's own backdrop instead of showing black.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "engine/base/ViewFit.h"
#include "host/DriverTestSupport.h"

namespace tw::test {
namespace {

struct Frame {
    const char* name;
    Size pixels;
};
const Frame kFrames[] = {
    {"2x3_640x960", {640, 960}},      {"16x9_1080x1920", {1080, 1920}}, {"20x9_1080x2400", {1080, 2400}},
    {"20x9_1440x3200", {1440, 3200}}, {"3x4_1536x2048", {1536, 2048}},  {"16x10_1200x1920", {1200, 1920}},
};
// The tour's stops, in order, and the shot each takes.
const char* const kStops[] = {"title",  "selection", "phase_select", "phase1",
                              "phase2", "phase3",    "phase4",       "studio"};
const char* const kScenes[] = {"HelloWorld",  "SelectionView", "Phase_Select", "Phase1_View",
                               "Phase2_View", "Phase3_View",   "Phase4_View",  "Design"};

class ScreenFrames : public DriverTest, public ::testing::WithParamInterface<Frame> {
protected:
    DriverRun tour(Size frame) {
        options_.assetsDir = TW_ASSET_DIR;
        options_.language = "en";
        options_.frame = frame;
        return playGame(sourceScript("tests/scenes/scripts/every_screen_tour.txt", "TOUR_DIR"));
    }
};

// Node boxes by path; the render textures that cover the frame grow with it by design.
std::map<std::string, std::vector<double>> boxes(json_t* dump) {
    std::map<std::string, std::vector<double>> out;
    json_t* nodes = field(dump, "nodes");
    for (size_t i = 0; i < json_array_size(nodes); ++i) {
        json_t* n = json_array_get(nodes, i);
        if (str(n, "type") == "render_texture") continue;
        json_t* b = field(n, "world_box");
        std::vector<double> v;
        for (size_t k = 0; k < json_array_size(b); ++k) v.push_back(json_number_value(json_array_get(b, k)));
        out[str(n, "path")] = v;
    }
    return out;
}

uint32_t pixelOf(const DecodedImage& img, int x, int y) {
    return img.pixels[static_cast<size_t>(y) * img.width + static_cast<size_t>(x)];
}
int channelGap(uint32_t a, uint32_t b) {
    int gap = 0;
    for (int s = 0; s < 24; s += 8)
        gap = std::max(gap, std::abs(int((a >> s) & 0xff) - int((b >> s) & 0xff)));
    return gap;
}
int brightness(uint32_t p) { return (int((p >> 16) & 0xff) + int((p >> 8) & 0xff) + int(p & 0xff)) / 3; }

// How the margins beside the window look in a shot: what share of the frame's lines
// across the window's edge (columns above and below it, rows beside it) go on past the
// edge as they were just inside it, and how bright the margins are on average.
struct MarginLook {
    double continued = 1;
    double brightness = 255;
};
MarginLook marginLook(const DecodedImage& img, const ViewFit& fit) {
    MarginLook look;
    const int ox = static_cast<int>(std::floor(fit.offset.x)),
              oy = static_cast<int>(std::floor(fit.offset.y));
    if (ox < 3 && oy < 3) return look;
    int lines = 0, alike = 0;
    double light = 0;
    int lit = 0;
    // Just inside each edge against just outside it, and the far band of the margin.
    auto compare = [&](uint32_t inside, uint32_t outside) {
        ++lines;
        if (channelGap(inside, outside) <= 40) ++alike;
    };
    if (oy >= 3) {
        const int top = static_cast<int>(std::ceil(fit.offset.y)), bottom = img.height - top;
        for (int x = 0; x < img.width; x += 3) {
            compare(pixelOf(img, x, top + 1), pixelOf(img, x, top - 2));
            compare(pixelOf(img, x, bottom - 2), pixelOf(img, x, bottom + 1));
            light += brightness(pixelOf(img, x, 0)) + brightness(pixelOf(img, x, img.height - 1));
            lit += 2;
        }
    } else {
        const int left = static_cast<int>(std::ceil(fit.offset.x)), right = img.width - left;
        for (int y = 0; y < img.height; y += 3) {
            compare(pixelOf(img, left + 1, y), pixelOf(img, left - 2, y));
            compare(pixelOf(img, right - 2, y), pixelOf(img, right + 1, y));
            light += brightness(pixelOf(img, 0, y)) + brightness(pixelOf(img, img.width - 1, y));
            lit += 2;
        }
    }
    look.continued = double(alike) / lines;
    look.brightness = light / lit;
    return look;
}

TEST_P(ScreenFrames, EveryScreenIsWholeWithItsBackdropCarriedIntoTheMargins) {
    const Frame& f = GetParam();
    // The 2:3 tour's boxes, played once a process for the frames of the table.
    static std::vector<std::map<std::string, std::vector<double>>> reference;
    if (reference.empty()) {
        DriverRun run = tour({640, 960});
        ASSERT_EQ(run.code, 0) << run.err;
        ASSERT_EQ(run.dumps.size(), std::size(kStops));
        for (const Json& d : run.dumps) reference.push_back(boxes(d.get()));
    }
    DriverRun run = tour(f.pixels);
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), std::size(kStops));

    ViewFit fit;
    fit.frame = f.pixels;
    fit.refit();
    const Rect shown = fit.visible();
    for (size_t i = 0; i < std::size(kStops); ++i) {
        SCOPED_TRACE(kStops[i]);
        json_t* d = run.dumps[i].get();
        EXPECT_EQ(str(d, "scene"), kScenes[i]);

        // The dump says what the frame shows, and it holds all of the window.
        json_t* view = field(d, "view");
        ASSERT_TRUE(json_is_object(view));
        json_t* frame = field(view, "frame");
        EXPECT_EQ(json_number_value(json_array_get(frame, 0)), f.pixels.width);
        EXPECT_EQ(json_number_value(json_array_get(frame, 1)), f.pixels.height);
        json_t* visible = field(view, "visible");
        const double v[4] = {
            json_number_value(json_array_get(visible, 0)), json_number_value(json_array_get(visible, 1)),
            json_number_value(json_array_get(visible, 2)), json_number_value(json_array_get(visible, 3))};
        EXPECT_NEAR(v[0], shown.minX(), 1e-3);
        EXPECT_NEAR(v[1], shown.minY(), 1e-3);
        EXPECT_NEAR(v[2], shown.maxX(), 1e-3);
        EXPECT_NEAR(v[3], shown.maxY(), 1e-3);
        EXPECT_TRUE(v[0] <= 1e-3 && v[1] <= 1e-3 && v[2] >= 320 - 1e-3 && v[3] >= 480 - 1e-3);

        // Nothing moved: so whatever was wholly in the window at 2:3 is wholly on this frame.
        const auto here = boxes(d);
        const auto& there = reference[i];
        EXPECT_EQ(here.size(), there.size());
        for (const auto& [path, box] : there) {
            auto it = here.find(path);
            ASSERT_NE(it, here.end()) << path;
            ASSERT_EQ(it->second.size(), box.size()) << path;
            for (size_t k = 0; k < box.size(); ++k)
                EXPECT_NEAR(it->second[k], box[k], 1e-3) << path << " [" << k << "]";
        }

        // The margins carry the backdrop on; only phase 2's zoom view is dark there, as
        // it is inside the window.
        const DecodedImage img = shot((std::string(kStops[i]) + ".png").c_str());
        ASSERT_EQ(img.width, static_cast<int>(f.pixels.width));
        ASSERT_EQ(img.height, static_cast<int>(f.pixels.height));
        if (!fit.hasMargins()) continue;
        const MarginLook look = marginLook(img, fit);
        EXPECT_GE(look.continued, 0.8) << "of the lines across the window's edge go on past it";
        if (std::string(kStops[i]) == "phase2")
            EXPECT_LT(look.brightness, 40);
        else
            EXPECT_GT(look.brightness, 60) << "the margins are not bare black";
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, ScreenFrames, ::testing::ValuesIn(kFrames),
                         [](const ::testing::TestParamInfo<Frame>& info) {
                             return std::string(info.param.name);
                         });

// A painting, the cut-out view and any texture that covers the frame keep what they hold
// where it was when the frame changes shape (a window resized, a new surface).
TEST_F(DriverTest, TheCanvasKeepsThePaintingWhenTheFrameChangesShape) {
    options_.assetsDir = TW_ASSET_DIR;
    options_.language = "en";
    const std::string script = sourceScript("tests/scenes/scripts/every_screen_tour.txt", "TOUR_DIR") +
                               "tap 210 160\nwait 0.3\ndrag 150 600 450 600 0.5 10\nwait 0.5\n"
                               "shot " +
                               (dir_ / "painted.png").string() +
                               "\nhost surface 1080 2400\nwait 0.1\n"
                               "shot " +
                               (dir_ / "painted-tall.png").string() + "\n";
    DriverRun run = playGame(script);
    ASSERT_EQ(run.code, 0) << run.err;
    const DecodedImage before = shot("painted.png"), after = shot("painted-tall.png");
    ViewFit was, now;
    was.frame = {640, 960};
    was.refit();
    now.frame = {1080, 2400};
    now.refit();
    // Along the stroke (design y 600, x 180..420), the paint is there after as before.
    int same = 0, painted = 0;
    for (float x = 180; x <= 420; x += 10) {
        const Vec2 p{x * 320 / 768, 600 * 480.0f / 1024};
        const Vec2 a = was.toView(p), b = now.toView(p);
        const uint32_t pa = pixelOf(before, int(a.x), int(a.y)), pb = pixelOf(after, int(b.x), int(b.y));
        // The brush paints red at first.
        if (((pa >> 16) & 0xff) < 150 || ((pa >> 8) & 0xff) > 100) continue;
        ++painted;
        if (channelGap(pa, pb) <= 24) ++same;
    }
    EXPECT_GE(painted, 20) << "the stroke was painted";
    EXPECT_GE(same, painted - 2) << same << " of " << painted << " points of the stroke kept";
}

}  // namespace
}  // namespace tw::test
