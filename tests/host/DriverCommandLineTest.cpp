// The hosts' command line.
#include <gtest/gtest.h>

#include "host/CommandLine.h"

namespace tw {
namespace {

TEST(DriverCommandLine, EveryOptionLandsInTheHostOptions) {
    HostOptions o;
    std::string error;
    // Values come as a separate argument, except for the seed, which is joined by an equals sign
    // so that this form is covered too.
    ASSERT_EQ(parseCommandLine({"--headless", "--script", "play.txt", "--assets", "/a", "--frame", "768x1024",
                                "--seed=7", "--language", "fr", "--settings", "/s.xml", "--analytics",
                                "http://127.0.0.1:9/collect", "--property-id", "UA-1"},
                               o, error),
              CommandLineResult::Run)
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scriptPath, "play.txt");
    EXPECT_EQ(o.assetsDir, "/a");
    EXPECT_EQ(o.frame.width, 768);
    EXPECT_EQ(o.frame.height, 1024);
    // Has to stop the test when the seed is missing, because the next line dereferences it.
    ASSERT_TRUE(o.seed.has_value());
    EXPECT_EQ(*o.seed, 7);
    EXPECT_EQ(o.language, "fr");
    EXPECT_EQ(o.settingsFile, "/s.xml");
    EXPECT_EQ(o.analyticsUrl, "http://127.0.0.1:9/collect");
    EXPECT_EQ(o.propertyId, "UA-1");
}

TEST(DriverCommandLine, DefaultsAreTheDesktopWindowAndNoEndpoint) {
    HostOptions o;
    std::string error;
    ASSERT_EQ(parseCommandLine({}, o, error), CommandLineResult::Run);
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.frame.width, 640);
    EXPECT_EQ(o.frame.height, 960);
    EXPECT_FALSE(o.seed.has_value());
    EXPECT_TRUE(o.analyticsUrl.empty());
    // A script means headless.
    ASSERT_EQ(parseCommandLine({"--script", "-"}, o, error), CommandLineResult::Run);
    // The same options object was not headless after the first parse, so the script argument alone
    // must have switched it on.
    EXPECT_TRUE(o.headless);
}

// Each case gives one faulty command line and a piece of text the error must contain, so the user
// learns which option is wrong. A frame needs two numbers above zero: "640", "0x960" and "axb" are
// all refused. Headless on its own is an error that points to the script option.
TEST(DriverCommandLine, BadArgumentsSayWhat) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    const Case cases[] = {
        {{"--frame", "640"}, "--frame"},  {{"--frame", "0x960"}, "--frame"}, {{"--frame", "axb"}, "--frame"},
        {{"--seed", "x"}, "--seed"},      {{"--assets"}, "needs a value"},   {{"--headless"}, "--script"},
        {{"--wobble"}, "unknown option"}, {{"stray"}, "unknown option"},
    };
    for (const auto& c : cases) {
        // Fresh options and a fresh error for each case, so a message left by an earlier one
        // cannot satisfy the check.
        HostOptions o;
        std::string error;
        SCOPED_TRACE(c.args.front());
        EXPECT_EQ(parseCommandLine(c.args, o, error), CommandLineResult::Error);
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
    HostOptions o;
    std::string error;
    // Asking for help has its own result, distinct from both a run and an error.
    EXPECT_EQ(parseCommandLine({"--help"}, o, error), CommandLineResult::Help);
}

}  // namespace
}  // namespace tw
