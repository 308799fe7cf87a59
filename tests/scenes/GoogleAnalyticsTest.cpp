// The screen-view hit: its exact URL, the build's and the host's settings, and what the
// response leaves in the log. Hits go to a server on loopback only.
#include <chrono>
#include <thread>

#include "shell/GoogleAnalytics.h"
#include "ShellFixture.h"
#include "engine/app/HostOptions.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/LoopbackHttpServer.h"

namespace shell::test {
namespace {

// Gives each test a running scene to hang a layer on and its own loopback server. The server is a
// member, so it outlives TearDown, which stops the HTTP client while the server still stands.
class AnalyticsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The 320 x 480 design size is what the hit reports as sr=320x480.
        tw::Director::instance().setDesignResolution({320, 480}, tw::ResolutionPolicy::ShowAll);
        tw::Director::instance().runWithScene(tw::Scene::create());
        tw::AutoreleasePool::instance().drain();
    }
    void TearDown() override {
        tw::HttpClient::instance().shutdown();
        // Default options again, so a later test does not aim at this test's server, whose
        // endpoint is gone by then.
        tw::setHostOptions({});
        ShellTest::TearDown();
    }
    // Sends one hit from a layer on the running scene and steps frames until it is answered.
    std::vector<std::string> hit(const char* screen) {
        auto* layer = GoogleAnalytics::create();
        tw::Director::instance().runningScene()->addChild(layer);
        // Drops what was recorded before the call, so the returned events belong to this hit
        // alone.
        takeEvents();
        layer->call_google_analytics(screen);
        std::vector<std::string> events;
        // Real sockets take real time; the bound only keeps a broken run from hanging.
        for (int i = 0; i < 4000 && tw::HttpClient::instance().inFlight() > 0; ++i) {
            frames(1);
            auto more = takeEvents();
            events.insert(events.end(), more.begin(), more.end());
            // 4000 rounds of at least 2 ms allow a hit 8 s or more, far above the 0.3 s timeout
            // used for the server that never answers.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Collects what came after the last round. When nothing is sent the loop never runs, and
        // the log line of the unsent hit is picked up here.
        auto rest = takeEvents();
        events.insert(events.end(), rest.begin(), rest.end());
        return events;
    }
    // Keeps the log entries without their four-character prefix: "log:response code: 200" becomes
    // "response code: 200".
    static std::vector<std::string> logs(const std::vector<std::string>& events) {
        std::vector<std::string> out;
        for (auto& e : events)
            if (e.rfind("log:", 0) == 0) out.push_back(e.substr(4));
        return out;
    }
    tw::test::LoopbackHttpServer server;
};

TEST_F(AnalyticsTest, UrlIsBuiltInTheFixedOrderWithTheWindowSize) {
    // The property id appears twice: alone in tid, and joined to the app name in cid, giving
    // TumblewickUA-1-2.
    EXPECT_EQ(GoogleAnalytics::hitUrl("http://collect.example", "UA-1-2", "PhaseSelect"),
              "http://collect.example/collect?v=1&ul=en-us&t=appview&sr=320x480&an=Tumblewick&a=448166238"
              "&tid=UA-1-2&aid=com.brimtaro.Tumblewick&cid=TumblewickUA-1-2&_u=.sB&av=2.1&_v=ma1b3"
              "&cd=PhaseSelect&qt=2500&z=185");
}

TEST_F(AnalyticsTest, HostOptionsOverrideTheBuildSettings) {
    tw::HostOptions o;
    o.analyticsUrl = "http://127.0.0.1:9";
    o.propertyId = "UA-77";
    tw::setHostOptions(o);
    EXPECT_EQ(GoogleAnalytics::endpoint(), "http://127.0.0.1:9");
    EXPECT_EQ(GoogleAnalytics::propertyId(), "UA-77");
}

TEST_F(AnalyticsTest, WithoutAnEndpointTheHitIsLoggedAndNotSent) {
    tw::HostOptions o;
    // Only the property is set. The endpoint then falls back to the build's own setting, so the
    // test is skipped where a build has one.
    o.propertyId = "UA-5";
    tw::setHostOptions(o);
    if (!GoogleAnalytics::endpoint().empty()) GTEST_SKIP() << "this build names an endpoint";
    auto events = hit("HelloWorld");
    EXPECT_EQ(tw::HttpClient::instance().inFlight(), 0u);
    for (auto& e : events) EXPECT_NE(e, "http") << "nothing may be sent";
    EXPECT_TRUE(has(events, "log:GoogleAnalytics: no collection endpoint set; hit not sent: " +
                                GoogleAnalytics::hitUrl("", "UA-5", "HelloWorld")));
}

TEST_F(AnalyticsTest, HitReachesTheServerAndTheResponseIsLogged) {
    const struct {
        const char* name;
        std::string endpoint;
        std::vector<std::string> lines;
    } cases[] = {
        {"200", server.url(""),
         {"POST test1 completed", "response code: 200", "response code: HTTP Status Code: 200, tag = POST test1",
          "Success. Thank You"}},
        {"404", server.url("/missing"),
         {"POST test1 completed", "response code: 404", "response code: HTTP Status Code: 404, tag = POST test1",
          "response failed"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        tw::HostOptions o;
        o.analyticsUrl = c.endpoint;
        o.propertyId = "UA-9";
        tw::setHostOptions(o);
        ::testing::internal::CaptureStdout();
        // An empty base makes hitUrl return just the path and query, which is the form both the
        // printed line and the request lines are compared with.
        auto lines = logs(hit("Design"));
        const std::string printed = ::testing::internal::GetCapturedStdout();
        if (std::string(c.name) == "200")
            EXPECT_EQ(printed, "Http Test, dump data: hello " + GoogleAnalytics::hitUrl("", "UA-9", "Design") + "\n");
        else
            EXPECT_EQ(printed, "") << "a failed hit prints nothing";
        // Must stop the test on a short log: the next line takes an iterator c.lines.size()
        // entries in, which would run past the end.
        ASSERT_GE(lines.size(), c.lines.size());
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + c.lines.size()), c.lines);
        if (std::string(c.name) == "404") {
            // A failed hit logs one line more than the table holds, and that line must carry some
            // text after its prefix.
            ASSERT_EQ(lines.size(), c.lines.size() + 1);
            EXPECT_EQ(lines.back().rfind("error buffer: ", 0), 0u) << lines.back();
            EXPECT_GT(lines.back().size(), std::string("error buffer: ").size());
        }
    }
    // The exact hits, in order, and nothing else.
    auto requests = server.requests();
    const std::string query = GoogleAnalytics::hitUrl("", "UA-9", "Design");
    // The endpoint's own path stays in front of the hit's path, so the second request starts with
    // /missing/collect.
    EXPECT_EQ(requests, (std::vector<std::string>{"GET " + query, "GET /missing" + query}));
}

TEST_F(AnalyticsTest, ServerThatNeverAnswersIsLoggedAsFailed) {
    tw::HttpClient::instance().setTimeout(0.3);
    tw::HostOptions o;
    o.analyticsUrl = server.url("/hang");
    tw::setHostOptions(o);
    auto lines = logs(hit("Phase1View"));
    // Restored before the assertions, because a failing ASSERT leaves the function at once and
    // would skip it.
    tw::HttpClient::instance().setTimeout(60);
    ASSERT_EQ(lines.size(), 5u);
    // With no response at all the status is logged as 0, and the reason comes in the fifth line.
    EXPECT_EQ(lines[1], "response code: 0");
    EXPECT_EQ(lines[3], "response failed");
    EXPECT_NE(lines[4].find("timed out"), std::string::npos) << lines[4];
}

}  // namespace
}  // namespace shell::test
