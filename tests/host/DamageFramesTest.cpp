// Every play script and the demo, played with damage-only frames: after each frame (every
// few frames under the sanitizers, whose build is several times slower), the frame
// composited only where it changed is compared pixel for pixel with the same frame drawn
// whole by a second software renderer, with nothing left out as covered.
#include <regex>

#include "engine/base/RefPtr.h"
#include "engine/base/Repeat.h"
#include "engine/render/PixmanRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "host/DriverTestSupport.h"

namespace tw::test {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Counts ticks between checks. GCC announces a sanitizer with a macro, Clang through
// __has_feature, which is tested in a nested #if because a preprocessor without it could not parse
// the call.
constexpr unsigned kEvery = 6;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr unsigned kEvery = 6;
#else
constexpr unsigned kEvery = 1;
#endif
#else
constexpr unsigned kEvery = 1;
#endif

// Lives in the test body and is filled by reference from CheckedGame, so the figures can still be
// read once the application is gone. framePixels grows only on partial frames, which makes it the
// right divisor for damagedPixels.
struct Tally {
    unsigned compared = 0, partial = 0, culled = 0, first = 0;
    long long damagedPixels = 0, framePixels = 0;
    std::string firstBad;
};

// The game, with a per-frame check scheduled as soon as it is launched.
class CheckedGame : public Application {
public:
    explicit CheckedGame(Tally& tally) : game_(createGameApplication()), tally_(tally) {}
    ~CheckedGame() override = default;
    bool applicationDidFinishLaunching() override {
        const bool ok = game_->applicationDidFinishLaunching();
        Director& d = Director::instance();
        d.setDamageOnly(true);
        // The node is only the scheduler's target for the check. It is never added to a scene, so
        // replacing scenes does not take it away, and the RefPtr holds it for this object's
        // lifetime.
        watcher_ = RefPtr<Node>::retain(Node::create());
        d.scheduler().schedule(watcher_.get(), "damage check", [this](float) { check(); }, 0, kRepeatForever, 0,
                               false);
        return ok;
    }
    void applicationDidEnterBackground() override { game_->applicationDidEnterBackground(); }
    void applicationWillEnterForeground() override { game_->applicationWillEnterForeground(); }

private:
    void check() {
        Director& d = Director::instance();
        // Counting comes before the test, so with kEvery at 6 the checks fall on ticks 6, 12, 18
        // and so on.
        if (++frame_ % kEvery != 0) return;
        // Any other renderer gives null here and nothing is tallied; the test's minimum for
        // compared frames then fails instead of passing unchecked.
        auto* shown = dynamic_cast<PixmanRenderer*>(d.renderer());
        if (!shown) return;
        // drawScene() may composite nothing, so only a raised count together with a frame not
        // drawn whole is tallied as partial.
        const uint64_t before = d.compositedFrames();
        d.drawScene();
        if (d.compositedFrames() != before && !d.lastFrameWhole()) {
            ++tally_.partial;
            // The far edges are exclusive: a box from (10, 5) to (30, 15) adds 20 * 10 = 200
            // pixels. The cast widens the product before it is multiplied.
            for (const PixelBox& b : d.lastDamage()) tally_.damagedPixels += (long long)(b.x1 - b.x0) * (b.y1 - b.y0);
            tally_.framePixels += (long long)d.frameSize().width * d.frameSize().height;
        }
        tally_.culled += d.culledDraws();
        // Taken anew at each check, since a script can change the surface and with it the fit.
        whole_.setViewport(d.viewFit());
        whole_.beginFrame();
        whole_.setWindowClip(true);
        if (Scene* s = d.runningScene()) s->visit(whole_, AffineTransform::identity());
        whole_.setWindowClip(false);
        whole_.endFrame();
        ++tally_.compared;
        const RenderTarget &a = shown->frame(), &b = whole_.frame();
        // Only the first difference is kept. Later frames still count as compared but skip the
        // pixel scan.
        if (!tally_.firstBad.empty()) return;
        // Must precede the scan, which uses a's bounds to read b.
        if (a.width() != b.width() || a.height() != b.height()) {
            tally_.firstBad = "frame sizes differ at frame " + std::to_string(frame_);
            return;
        }
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) {
                    char buf[160];
                    std::snprintf(buf, sizeof buf, "frame %u, pixel (%d, %d): %08x damage-only, %08x whole", frame_, x, y,
                                  a.pixel(x, y), b.pixel(x, y));
                    tally_.firstBad = buf;
                    return;
                }
    }

    std::unique_ptr<Application> game_;
    Tally& tally_;
    RefPtr<Node> watcher_;
    PixmanRenderer whole_;
    unsigned frame_ = 0;
};

class DamageFramesTest : public DriverTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DamageFramesTest, EveryFrameIsTheWholeRedrawPixelForPixel) {
    std::string script = sourceScript(GetParam());
    // The folders scripts write their shots to stand for this test's own.
    script = std::regex_replace(script, std::regex("[A-Z0-9]*_DIR|@OUT@"), dir_.string());
    options_.assetsDir = TW_ASSET_DIR;
    // CheckedGame::check() can compare only a PixmanRenderer's frame.
    options_.renderer = "software";
    options_.seed = 1;
    Tally tally;
    DriverRun run = playDriver(script, options_, [&] { return std::make_unique<CheckedGame>(tally); });
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(tally.firstBad, "");
    // Catches a check that never ran or always returned early, which would leave firstBad empty
    // too.
    EXPECT_GT(tally.compared, 50u);
    // Most frames change only a little: the check is no check unless they are partial.
    EXPECT_GT(tally.partial, tally.compared / 4);
    // The percentage covers partial frames alone: 6144 damaged pixels in one 640 x 960 frame print
    // as 1.0. With no partial frame the divisor is zero, hence the guard.
    std::printf("[ damage ] %u frames compared, %u partial (%.1f %% of their pixels composited), %u draws culled\n",
                tally.compared, tally.partial,
                tally.framePixels ? 100.0 * double(tally.damagedPixels) / double(tally.framePixels) : 0.0, tally.culled);
}

INSTANTIATE_TEST_SUITE_P(Scripts, DamageFramesTest,
                         ::testing::Values("tests/scenes/scripts/every_screen_tour.txt",
                                           "tests/scenes/scripts/front_screens.txt",
                                           "tests/scenes/scripts/phase1_play.txt", "tests/scenes/scripts/phase2_zoom.txt",
                                           "tests/scenes/scripts/phase3_play.txt", "tests/scenes/scripts/phase4_gift.txt",
                                           "tests/design/scripts/paint_studio.txt", "scripts/demo.script"),
                         [](const auto& info) {
                             // GoogleTest wants unique names of letters, digits and underscores,
                             // so "scripts/demo.script" becomes "demo"; a new script's stem must
                             // fit that rule.
                             std::string n = std::filesystem::path(info.param).stem().string();
                             return n;
                         });

}  // namespace
}  // namespace tw::test
