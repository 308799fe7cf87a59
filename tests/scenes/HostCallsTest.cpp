// The game's calls into the Java host and the host's video-ad callbacks.
#include "shell/AppEntryPoints.h"
#include "ShellFixture.h"
#include "shell/demoClass.h"

namespace shell::test {
namespace {

TEST_F(ShellTest, DemoClassCallsTheHostMethodsByNameAndBackKeyLogsAroundItsCall) {
    // No Java VM here: every lookup is recorded as not found and skipped.
    takeEvents();
    demoClass::ZorPromotion_ShowMoreButton();
    demoClass::ZorPromotion_HideMoreButton();
    demoClass::ZorPromotion_ShowHomeScreenPopup(true);
    demoClass::ZorPromotion_ShowHomeScreenPopup(false);
    demoClass::ShowFullScreenAd();
    demoClass::getInstance();
    std::vector<std::string> calls;
    for (auto& e : takeEvents())
        if (e.rfind("host:", 0) == 0 || e == "log:Open Web View......" || e == "log:Back Key Click")
            calls.push_back(e);
    EXPECT_EQ(calls, (std::vector<std::string>{"host:showMore?", "host:hideMore?", "host:mainScreenTrue?",
                                               "host:mainScreenFalse?", "host:showInterstitialAd?",
                                               "log:Open Web View......", "host:getInstance?",
                                               "log:Back Key Click"}));
}

TEST_F(ShellTest, VideoAdCallbacksShowABoxAndStoreTheFlagFlushedAtOnce) {
    launch();
    const struct {
        void (*call)();
        const char* box;
        bool stored;
    } cases[] = {
        {isAdColonyAdAvailable, "message_box:AdColony ad Available|AdColony ad Available", true},
        {AdColonyVideoShown, "message_box:AdColony Video Compelte|AdColony Video Compelte", false},
        {isAdColonyAdAvailable, "message_box:AdColony ad Available|AdColony ad Available", true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.box);
        takeEvents();
        fromHostThread(c.call);
        // Handed to the main thread: nothing shown or stored before the next frame.
        EXPECT_TRUE(takeEvents().empty());
        frames(1);
        EXPECT_TRUE(has(takeEvents(), c.box));
        EXPECT_EQ(tw::Settings::instance().getBool("isAdColonyAdAvailable", !c.stored), c.stored);
        // On disk already: a store opened on the same file reads it.
        tw::Settings reread(settingsFile_);
        ASSERT_TRUE(reread.contains("isAdColonyAdAvailable"));
        EXPECT_EQ(reread.getBool("isAdColonyAdAvailable"), c.stored);
    }
}

}  // namespace
}  // namespace shell::test
