// The same scripted play gives the same dumps, byte for byte, run after run.
#include <functional>

#include "DriverTestSupport.h"

namespace tw::test {
namespace {

// A play that touches everything that could drift: random draws every frame, a
// spinning sprite, touches, host calls from a thread, a transition.
const char* const kPlay =
    "wait 0.5\n"
    "dump\n"
    "drag 100 100 700 900 0.75 9\n"
    "tap 384 512\n"
    "host scale 42\n"
    "frames 17\n"
    "dump\n"
    "key back\n"
    "wait 0.25\n"
    "dump\n"
    "wait 2\n"
    "dump\n";

// Where two outputs part, with a little context, rather than both outputs whole.
std::string firstDifference(const std::string& a, const std::string& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    size_t from = i < 80 ? 0 : i - 80;
    return "at byte " + std::to_string(i) + ":\n  " + a.substr(from, 160) + "\n  " + b.substr(from, 160);
}

TEST_F(DriverTest, SamePlayGivesTheSameDumpHashEveryRun) {
    std::string first;
    size_t firstHash = 0;
    for (int i = 0; i < 3; ++i) {
        DriverRun run = play(kPlay);
        ASSERT_EQ(run.code, 0) << run.err;
        ASSERT_EQ(run.dumps.size(), 4u);
        size_t hash = std::hash<std::string>{}(run.out);
        if (i == 0) {
            first = run.out;
            firstHash = hash;
        } else {
            EXPECT_EQ(hash, firstHash) << "run " << i << " differs " << firstDifference(first, run.out);
        }
    }
}

TEST_F(DriverTest, SeedChangesTheRandomDrawsAndNothingElse) {
    HostOptions seeded = options_;
    seeded.seed = 12345;
    DriverRun a = play(kPlay);
    DriverRun b = play(kPlay, seeded);
    DriverRun c = play(kPlay, seeded);
    ASSERT_EQ(a.code, 0);
    EXPECT_EQ(b.out, c.out);
    EXPECT_NE(a.out, b.out);
    json_t* da = a.dumps[1].get();
    json_t* db = b.dumps[1].get();
    EXPECT_NE(integer(field(da, "state"), "draw"), integer(field(db, "state"), "draw"));
    EXPECT_EQ(integer(field(da, "state"), "ticks"), integer(field(db, "state"), "ticks"));
}

}  // namespace
}  // namespace tw::test
