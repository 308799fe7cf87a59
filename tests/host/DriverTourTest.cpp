// The scenario tour: one script with every kind of line, played against the test
// screen, each dump checked field by field.
#include <cstdio>

#include "DriverTestSupport.h"

namespace tw::test {
namespace {

// Loads the tour script and puts the screenshot path in place of each mark, which is 6 characters
// long. The search resumes after the inserted path, so a path that itself held the mark could not
// cause an endless loop.
std::string tourScript(const std::string& shot) {
    std::string s = readFile(std::filesystem::path(TW_SOURCE_DIR) / "tests/host/scripts/driver_tour.txt");
    for (size_t at = s.find("@SHOT@"); at != std::string::npos; at = s.find("@SHOT@", at + shot.size()))
        s.replace(at, 6, shot);
    return s;
}

struct TouchLog {
    std::string phase;
    int id;
    float x, y;
    double t;
};

// Turns the touch lines in a dump's log back into values, in the order they were logged, and takes
// the time from the event's own stamp.
std::vector<TouchLog> touchLogs(json_t* dump) {
    std::vector<TouchLog> out;
    for (json_t* e : logs(dump, "DriverTest touch ")) {
        char phase[16] = {};
        TouchLog l{};
        // The width of 15 leaves room for the terminating null in the 16-byte buffer. A line that
        // does not yield all four values is dropped, which then shows up as a wrong count in the
        // test.
        if (std::sscanf(str(e, "text").c_str(), "DriverTest touch %15s %d %f %f", phase, &l.id, &l.x, &l.y) ==
            4) {
            l.phase = phase;
            l.t = num(e, "t");
            out.push_back(l);
        }
    }
    return out;
}

// Writes an array or object as text without spaces, so a whole value can be compared at once,
// member order included. A missing field gives an empty string and so fails the comparison instead
// of crashing. The text from jansson belongs to the caller, hence the free.
std::string compact(json_t* j) {
    char* s = json_dumps(j, JSON_COMPACT);
    std::string out = s ? s : "";
    std::free(s);
    return out;
}

// Length of one frame in seconds, matching the animation interval the test application sets.
constexpr double kF = 1.0 / 60;

// The dumps are checked in script order, and several checks compare a dump with the one before it.
// The json_t pointers are borrowed from run.dumps, so they hold only while run does.
TEST_F(DriverTest, TourOfEveryLineKind) {
    const auto shotPath = dir_ / "tour.png";
    DriverRun run = play(tourScript(shotPath.string()));
    ASSERT_EQ(run.code, 0) << run.err;
    // Must stop the test on failure, because the code below indexes dumps 0 to 6 directly.
    ASSERT_EQ(run.dumps.size(), 7u) << "the dump after quit must not run";
    json_t* d0 = run.dumps[0].get();

    // --- after one second ---------------------------------------------------------
    EXPECT_NEAR(num(d0, "time"), 1.0, 1e-5);
    EXPECT_EQ(integer(d0, "frame"), 60);
    EXPECT_EQ(str(d0, "scene"), "DriverTestLayer");
    EXPECT_TRUE(json_is_null(field(d0, "transition")));
    // The default frame is the window at two pixels a point, with nothing beside it.
    EXPECT_EQ(compact(field(d0, "view")), "{\"frame\":[640,960],\"visible\":[0.0,0.0,320.0,480.0]}");
    std::vector<std::string> keys;
    // Gathers the keys in the order they were written, so the comparison below fixes their order
    // as well as their names.
    for (void* it = json_object_iter(d0); it; it = json_object_iter_next(d0, it)) keys.push_back(json_object_iter_key(it));
    EXPECT_EQ(keys, (std::vector<std::string>{"time", "frame", "scene", "transition", "view", "globals", "state",
                                              "nodes", "events", "settings", "volumes", "music"}));
    EXPECT_EQ(compact(field(d0, "globals")),
              "{\"requests\":0,\"scale_pixels\":100.0,\"ad_available\":false,\"tasks\":[0,0,0]}");
    json_t* state = field(d0, "state");
    EXPECT_EQ(integer(state, "ticks"), 60);
    EXPECT_NEAR(num(state, "clock"), 1.0, 1e-5);
    EXPECT_EQ(integer(state, "touches_seen"), 0);
    // A parent comes before its children and siblings go by z order, not by the order they were
    // added: the bare node at 0, the panel at 1 with its dots, then the badge at 2.
    EXPECT_EQ(paths(d0),
              (std::vector<std::string>{"DriverTestLayer", "DriverTestLayer/node#0", "DriverTestLayer/panel",
                                        "DriverTestLayer/panel/dots[0]", "DriverTestLayer/panel/dots[1]",
                                        "DriverTestLayer/badge"}));
    json_t* badge = nodeAt(d0, "DriverTestLayer/badge");
    EXPECT_EQ(str(badge, "type"), "sprite");
    EXPECT_EQ(str(badge, "picture"), "driver_badge.png");
    EXPECT_EQ(num(badge, "x"), 160);
    EXPECT_EQ(num(badge, "y"), 240);
    EXPECT_EQ(integer(badge, "z"), 2);
    EXPECT_EQ(integer(badge, "tag"), 42);
    EXPECT_TRUE(json_is_true(field(badge, "visible")));
    EXPECT_TRUE(json_is_true(field(badge, "flip_x")));
    EXPECT_TRUE(json_is_false(field(badge, "flip_y")));
    EXPECT_EQ(integer(badge, "actions"), 1);
    // One second at 90 degrees a second; the tolerance covers the float steps summed over 60
    // frames.
    EXPECT_NEAR(num(badge, "rotation"), 90, 1e-3);
    EXPECT_EQ(compact(field(badge, "anchor")), "[0.5,0.5]");
    json_t* panel = nodeAt(d0, "DriverTestLayer/panel");
    EXPECT_EQ(str(panel, "type"), "color_layer");
    EXPECT_TRUE(json_is_null(field(panel, "picture")));
    EXPECT_EQ(integer(panel, "opacity"), 128);
    EXPECT_EQ(compact(field(panel, "color")), "[0,0,255]");
    EXPECT_EQ(compact(field(panel, "box")), "[20.0,30.0,100.0,50.0]");
    // A child's box is in its parent's space; its world box is moved by the panel.
    json_t* dot = nodeAt(d0, "DriverTestLayer/panel/dots[1]");
    json_t* box = field(dot, "box");
    json_t* world = field(dot, "world_box");
    EXPECT_NEAR(json_number_value(json_array_get(world, 0)), json_number_value(json_array_get(box, 0)) + 20,
                1e-4);
    EXPECT_NEAR(json_number_value(json_array_get(world, 1)), json_number_value(json_array_get(box, 1)) + 30,
                1e-4);
    auto launch = events(d0);
    ASSERT_GE(launch.size(), 3u);
    EXPECT_EQ(compact(launch[0]),
              "{\"t\":0.0,\"kind\":\"sound\",\"op\":\"play_music\",\"file\":\"theme.mp3\",\"loop\":true}");
    // Two dots ask for this picture, yet the failure is logged only once.
    EXPECT_EQ(logs(d0, "Picture driver_dot.png cannot be loaded").size(), 1u);
    EXPECT_EQ(compact(field(d0, "music")), "{\"file\":\"theme.mp3\",\"loop\":true,\"playing\":true}");
    EXPECT_EQ(compact(field(d0, "volumes")), "{\"music\":1.0,\"effects\":1.0}");
    // Still empty, since the test application writes a setting only from its host hooks.
    EXPECT_EQ(compact(field(d0, "settings")), "{}");

    // --- touches, in order and at their times -------------------------------------
    json_t* d1 = run.dumps[1].get();
    // The touches start where the first dump left the clock.
    const double t0 = 1.0;
    struct Want {
        const char* phase;
        int id;
        float x, y;
        double t;
    };
    // The tap ends one frame after it began, and everything up to the start of the drag shares
    // that time. The drag crosses 320 by 480 in 0.5 seconds as five moves 0.1 apart, so each adds
    // 64 and 96; its last move and its end fall at the same moment.
    const Want want[] = {
        {"began", 0, 160, 240, t0},
        {"ended", 0, 160, 240, t0 + kF},
        {"began", 3, 32, 48, t0 + kF},
        {"began", 4, 320, 480, t0 + kF},
        {"cancelled", 3, 32, 48, t0 + kF},
        {"cancelled", 4, 320, 480, t0 + kF},
        {"began", 0, 0, 0, t0 + kF},
        {"moved", 0, 64, 96, t0 + kF + 0.1},
        {"moved", 0, 128, 192, t0 + kF + 0.2},
        {"moved", 0, 192, 288, t0 + kF + 0.3},
        {"moved", 0, 256, 384, t0 + kF + 0.4},
        {"moved", 0, 320, 480, t0 + kF + 0.5},
        {"ended", 0, 320, 480, t0 + kF + 0.5},
    };
    auto seen = touchLogs(d1);
    ASSERT_EQ(seen.size(), std::size(want));
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].phase, want[i].phase);
        EXPECT_EQ(seen[i].id, want[i].id);
        EXPECT_NEAR(seen[i].x, want[i].x, 1e-3);
        EXPECT_NEAR(seen[i].y, want[i].y, 1e-3);
        EXPECT_NEAR(seen[i].t, want[i].t, 1e-5);
    }
    auto sounds = events(d1, "sound");
    // Three sounds for four touches: touches 3 and 4 begin in one call, which plays a single
    // effect.
    ASSERT_EQ(sounds.size(), 3u);
    EXPECT_EQ(str(sounds[0], "op"), "play_effect");
    EXPECT_EQ(str(sounds[0], "file"), "pop.wav");
    // Effect ids count up from 1, so the third effect has id 3.
    EXPECT_EQ(integer(sounds[2], "id"), 3);
    EXPECT_EQ(logs(d1, "DriverTest bridge ping").size(), 1u)
        << "the bridge message reached the screen's selector";
    // One for the tap, two for the pair and one for the drag.
    EXPECT_EQ(integer(field(d1, "state"), "touches_seen"), 4);

    // --- host calls from another thread, handed to the main thread -----------------
    json_t* d2 = run.dumps[2].get();
    EXPECT_EQ(logs(d2, "DriverTest scale request \"90\" from a host thread").size(), 1u);
    EXPECT_EQ(integer(field(d2, "globals"), "requests"), 1);
    // The hook stores the number it was sent plus one, so 90 becomes 91.
    EXPECT_EQ(num(field(d2, "globals"), "scale_pixels"), 91);
    EXPECT_TRUE(json_is_true(field(field(d2, "globals"), "ad_available")));
    EXPECT_EQ(compact(field(d2, "settings")), "{\"ad_available\":true}");
    auto written = events(d2, "settings");
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(str(written[0], "key"), "ad_available");
    EXPECT_TRUE(json_is_true(field(written[0], "value")));

    // --- background: the loop stops, the clock and the task queue do not -----------
    json_t* d3 = run.dumps[3].get();
    // The frame count moves on by 30 while ticks stays put, because the layer's tick is not called
    // in the background.
    EXPECT_EQ(integer(d3, "frame"), integer(d2, "frame") + 30);
    EXPECT_EQ(integer(field(d3, "state"), "ticks"), integer(field(d2, "state"), "ticks"));
    EXPECT_TRUE(json_is_false(field(field(d3, "music"), "playing")));
    // The video-shown hook clears this through a posted task, so a false value here proves the
    // queue was still served in the background.
    EXPECT_TRUE(json_is_false(field(field(d3, "globals"), "ad_available")));
    EXPECT_EQ(logs(d3, "DriverTest background").size(), 1u);
    json_t* d4 = run.dumps[4].get();
    // Exactly one frame has run since the return to the foreground.
    EXPECT_EQ(integer(field(d4, "state"), "ticks"), integer(field(d3, "state"), "ticks") + 1);
    EXPECT_TRUE(json_is_true(field(field(d4, "music"), "playing")));
    // This surface sets the view checked next: the window fits at 600 / 480 = 1.25 pixels a point,
    // so 800 pixels show 640 points, and the spare 320 split into 160 on each side.
    EXPECT_EQ(logs(d4, "DriverTest surface 800x600").size(), 1u);
    // The new surface is the frame now: wider than the window, so 160 points show beside it.
    EXPECT_EQ(compact(field(d4, "view")), "{\"frame\":[800,600],\"visible\":[-160.0,0.0,480.0,480.0]}");

    // --- the back key starts a transition; mid-way the incoming screen is shown ----
    json_t* d5 = run.dumps[5].get();
    EXPECT_EQ(logs(d5, "DriverTest back key").size(), 1u);
    EXPECT_EQ(str(d5, "scene"), "DriverTestOther");
    json_t* tr = field(d5, "transition");
    // Stops here if there is no transition, as the reads below would only see zeros.
    ASSERT_TRUE(json_is_object(tr));
    EXPECT_EQ(integer(tr, "kind"), kDriverTestTransitionKind);
    // 0.5 has an exact binary form, so it survives the trip through float and can be compared
    // without a tolerance.
    EXPECT_EQ(num(tr, "duration"), 0.5);
    EXPECT_GT(num(tr, "elapsed"), 0);
    EXPECT_LT(num(tr, "elapsed"), 0.5);
    // Only the incoming layer's state is listed; nothing of DriverTestLayer remains in it.
    EXPECT_EQ(compact(field(d5, "state")), "{\"visits\":7}");
    EXPECT_EQ(paths(d5), std::vector<std::string>{"DriverTestOther"});
    json_t* d6 = run.dumps[6].get();
    EXPECT_TRUE(json_is_null(field(d6, "transition")));
    EXPECT_EQ(str(d6, "scene"), "DriverTestOther");
    EXPECT_EQ(events(d6).size(), 0u) << "events are only those since the previous dump";

    // --- the screenshot ------------------------------------------------------------
    EXPECT_EQ(readFile(shotPath).substr(0, 8), "\x89PNG\r\n\x1a\n");

    // Every event is stamped no later than the dump that carries it, and in order.
    double last = 0;
    // The last time seen carries over from one dump to the next, so the order is checked across
    // their borders too.
    for (const auto& d : run.dumps) {
        for (json_t* e : events(d.get())) {
            EXPECT_GE(num(e, "t"), last);
            last = num(e, "t");
            // The small slack absorbs rounding between the event's stamp and the dump's time.
            EXPECT_LE(last, num(d.get(), "time") + 1e-9);
        }
    }
}

}  // namespace
}  // namespace tw::test
