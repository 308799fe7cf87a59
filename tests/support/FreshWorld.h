#pragma once
// A fresh world for every test, the base of every fixture in the suite: each engine
// singleton back where a new process starts it (the director and its stage, the task
// queue, the caches, the state registry, the host bridge and hooks, the notification
// centre, the audio player, the event log, the host options, the language, the Java VM,
// the asset search paths), the simulated clock at zero, every random source (the
// engine's own and the game's lrand48) reseeded, and the stored settings in a file of
// the test's own. Torn down the same way, so nothing a test leaves reaches the next.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tw::test {

class FreshWorld : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Resets everything listed above (also usable mid-test, between two runs).
    static void resetWorld();
    // A folder of this test's own under the build tree's test output, emptied first.
    static std::filesystem::path freshOutputDir(const std::string& group);
    // The suite and test name, with the slashes of parameterised names made safe.
    static std::string testName();
};

}  // namespace tw::test
