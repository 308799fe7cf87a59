// Sharing rows among helper threads: every band is done exactly once, whatever the number
// of helpers, runs follow one another cleanly, and a forked child draws alone instead of
// waiting for helpers it does not have.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <vector>

#include "engine/render/RowBands.h"

namespace tw::test {
namespace {

TEST(RowBandsTest, EveryBandIsDoneOnceWhateverTheHelpers) {
    const std::vector<std::vector<int>> cutsCases = {
        {0, 960}, {0, 3, 7, 7, 20}, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}};
    for (int helpers : {0, 1, 3, 6}) {
        RowBands bands(helpers);
        EXPECT_EQ(bands.helpers(), helpers);
        for (const auto& cuts : cutsCases)
            for (int round = 0; round < 50; ++round) {  // runs back to back reuse the helpers
                std::vector<std::atomic<int>> done(cuts.size() - 1);
                std::atomic<int> wrong{0};
                bands.run(cuts, [&](int band, int y0, int y1) {
                    if (y0 != cuts[band] || y1 != cuts[band + 1]) ++wrong;
                    ++done[band];
                });
                EXPECT_EQ(wrong.load(), 0);
                for (size_t b = 0; b < done.size(); ++b) ASSERT_EQ(done[b].load(), 1) << "band " << b;
            }
    }
}

TEST(RowBandsTest, ChangingTheHelpersBetweenRunsLosesNoBand) {
    RowBands bands(2);
    const std::vector<int> cuts = {0, 10, 20, 30, 40, 50, 60, 70, 80};
    for (int helpers : {3, 0, 1, 4, 2}) {
        bands.setHelpers(helpers);
        std::atomic<int> rows{0};
        bands.run(cuts, [&](int, int y0, int y1) { rows += y1 - y0; });
        EXPECT_EQ(rows.load(), 80);
    }
}

TEST(RowBandsTest, AForkedChildDrawsAloneAndFinishes) {
    RowBands bands(3);
    bands.run({0, 1, 2, 3, 4}, [](int, int, int) {});
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(20);  // a child stuck waiting for its parent's helpers dies of this
        std::atomic<int> rows{0};
        bands.run({0, 10, 20, 30, 40}, [&](int, int y0, int y1) { rows += y1 - y0; });
        bands.setHelpers(2);  // makes none
        bands.run({0, 5, 10}, [&](int, int y0, int y1) { rows += y1 - y0; });
        _exit(rows.load() == 50 && bands.helpers() == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the child did not finish";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace tw::test
