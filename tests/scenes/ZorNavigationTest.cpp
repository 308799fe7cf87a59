// Moving between scenes: at once, through each of the 34 kinds, and not at all for a
// kind that does not exist.
#include "kit/ZorNavigation.h"
#include "engine/app/TransitionScene.h"
#include "support/EngineFixture.h"

namespace shell::test {
namespace {

// A scene that says when it is freed.
class WatchedScene : public tw::Scene {
public:
    // The flag is written when the scene dies, so it must outlive the scene. The scene is
    // autoreleased: unless something retains it, the next drain of the pool frees it.
    static WatchedScene* create(bool* freed) {
        auto* s = new WatchedScene();
        s->freed_ = freed;
        s->autorelease();
        return s;
    }
    ~WatchedScene() override {
        if (freed_) *freed_ = true;
    }

private:
    bool* freed_ = nullptr;
};

using ZorNavigationTest = tw::test::EngineTest;

// The running scene is checked right after the call as well, because the swap must wait for the
// next frame.
TEST_F(ZorNavigationTest, WithoutTransitionTheSceneReplacesTheRunningOneOnTheNextFrame) {
    auto* next = tw::Scene::create();
    ZorNavigation::presentView(next);
    EXPECT_EQ(tw::Director::instance().runningScene(), scene());
    frames(1);
    EXPECT_EQ(tw::Director::instance().runningScene(), next);
}

TEST_F(ZorNavigationTest, EveryKindWrapsTheSceneForExactlyTheGivenDuration) {
    // The kinds run in one world, so each transition starts from the scene that the previous one
    // brought in.
    for (int kind = 0; kind < kZorTransitionCount; ++kind) {
        SCOPED_TRACE(ZorNavigation::transitionName(kind));
        auto* next = tw::Scene::create();
        ZorNavigation::presentView(next, kind, 0.5f);
        frames(1);
        auto* t = dynamic_cast<tw::TransitionScene*>(tw::Director::instance().runningScene());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->kind(), kind);
        EXPECT_EQ(t->inScene(), next);
        EXPECT_FLOAT_EQ(t->duration(), 0.5f);
        // 30 frames of 1/60 s make up the 0.5 s given, after which the wrapper must have handed
        // over to the scene itself.
        frames(30);
        EXPECT_EQ(tw::Director::instance().runningScene(), next);
    }
}

TEST_F(ZorNavigationTest, KindOutsideTheRangeShowsNothingAndReleasesTheScene) {
    // 34 is the first value past the valid range 0 to 33, and -1 is the last one before it.
    for (int kind : {-1, 34, 1000}) {
        SCOPED_TRACE(kind);
        bool freed = false;
        tw::Scene* before = tw::Director::instance().runningScene();
        ZorNavigation::presentView(WatchedScene::create(&freed), kind, 0.3f);
        // The pool is drained between frames, so a scene that nobody kept is freed here, while the
        // local flag still exists.
        frames(2);
        EXPECT_EQ(tw::Director::instance().runningScene(), before);
        EXPECT_TRUE(freed);
    }
}

TEST(ZorTransitionNames, AreTheKitsOwnInOrder) {
    EXPECT_STREQ(ZorNavigation::transitionName(Dissolve), "Dissolve");
    EXPECT_STREQ(ZorNavigation::transitionName(TileWaveToBottomLeft), "TileWaveToBottomLeft");
    EXPECT_STREQ(ZorNavigation::transitionName(PageCurl), "PageCurl");
    EXPECT_STREQ(ZorNavigation::transitionName(ZoomCardFlipUpDown), "ZoomCardFlipUpDown");
    // One past the last kind gives null and not an empty string, so callers have to check before
    // using the name.
    EXPECT_EQ(ZorNavigation::transitionName(34), nullptr);
}

}  // namespace
}  // namespace shell::test
