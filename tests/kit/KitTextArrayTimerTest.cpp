/*
 * Runs the Zor wrappers for strings, arrays, timers and sound against the engine and checks the
 * effects. The string and array tests step frames to see who owns an object, since the autorelease
 * pool drains as frames pass and what nobody else holds goes with it. The timer tests put a Ticker
 * in a scene, schedule its methods and compare when and how often they ran. The sound tests call
 * ZorSound and read the state of a recording player put in as the shared one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kit/ZorArray.h"
#include "kit/ZorSound.h"
#include "kit/ZorString.h"
#include "kit/ZorTimer.h"
#include "engine/app/Director.h"
#include "engine/audio/recording/RecordingAudioPlayer.h"
#include "engine/base/AutoreleasePool.h"
#include "support/EngineFixture.h"

namespace {

using tw::test::EngineTest;

class Ticker : public tw::Node {
public:
    // The caller gets no reference of its own: without a parent or a retain the node goes when the
    // pool drains.
    static Ticker* create() {
        auto* t = new Ticker();
        t->autorelease();
        return t;
    }
    // Keeps the director's time, so a test can check when a call came and not just that it did.
    void tick(float) { calls.push_back(tw::Director::instance().totalTime()); }
    void other(float) { ++others; }
    void update(float dt) override { lastUpdateDt = dt; ++updates; }
    std::vector<double> calls;
    int others = 0;
    int updates = 0;
    float lastUpdateDt = 0;
};

using ZorStringTest = EngineTest;

TEST_F(ZorStringTest, FormattedNamesAreAutoreleasedCopiesAreOwned) {
    ZorString* formatted = ZorString::stringWithFormat("char%d_blk_%d.png", 3, 12);
    EXPECT_STREQ(formatted->fetchstring(), "char3_blk_12.png");
    EXPECT_TRUE(tw::AutoreleasePool::instance().contains(formatted));

    // A name longer than any fixed buffer is kept whole.
    std::string longName(600, 'x');
    EXPECT_EQ(std::string(ZorString::stringWithFormat("%s.png", longName.c_str())->fetchstring()),
              longName + ".png");

    ZorString* a = ZorString::string("BGM.mp3");
    ZorString* b = ZorString::string("BGM.mp3");
    EXPECT_NE(a, b);
    // string() leaves the single reference to the caller, hence the releases at the end, while
    // formatted must not be touched once frames pass.
    EXPECT_FALSE(tw::AutoreleasePool::instance().contains(a));
    frames(2);  // the pool drains; the owned copies live on
    EXPECT_EQ(a->referenceCount(), 1u);
    a->applystring("Tissue.mp3");
    EXPECT_STREQ(a->fetchstring(), "Tissue.mp3");
    EXPECT_STREQ(b->fetchstring(), "BGM.mp3");
    a->release();
    b->release();
}

using ZorArrayTest = EngineTest;

TEST_F(ZorArrayTest, NullTerminatedListsStopAtTheFirstNull) {
    tw::Node* n1 = tw::Node::create();
    tw::Node* n2 = tw::Node::create();
    tw::Node* n3 = tw::Node::create();

    ZorArray* two = ZorArray::setObjects(n1, n2, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->fetchObjectCount(), 2u);
    EXPECT_EQ(two->fetchObject(0), n1);
    EXPECT_EQ(two->fetchObject(1), n2);
    EXPECT_EQ(two->fetchObject(2), nullptr);
    EXPECT_TRUE(tw::AutoreleasePool::instance().contains(two));

    // A null in first place makes no array at all, so the result is null and not an empty array.
    EXPECT_EQ(ZorArray::setObjects(nullptr), nullptr);
    EXPECT_EQ(ZorArray::setObjects(n1, nullptr, n3)->fetchObjectCount(), 1u);
    EXPECT_EQ(ZorArray::setObjects(n1, n2, n3)->fetchObjectCount(), 3u);  // no terminator needed
    EXPECT_EQ(ZorArray::setObjects({n3, n2})->fetchObject(0), n3);

    auto* owned = new ZorArray();
    EXPECT_EQ(owned->fetchObjectCount(), 0u);
    owned->setObject(n1);
    frames(1);  // the pool lets go of the nodes and the other arrays; this one holds n1
    // The reference left is the array's own: setObject retains what it is given.
    EXPECT_EQ(n1->referenceCount(), 1u);
    EXPECT_EQ(owned->fetchObject(0), n1);
    owned->release();
}

using ZorTimerTest = EngineTest;

TEST_F(ZorTimerTest, SchedulesLandOnTheirFrames) {
    struct Case {
        const char* name;
        int form;  // 0 every frame, 1 interval, 2 interval/repeat/delay, 3 once
        float interval;
        // Calls after the first: 3 gives four in all.
        unsigned repeat;
        // Seconds to the first call: a delay and interval of 0.1 start at 0.1, not 0.2.
        float delay;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"every frame", 0, 0, 0, 0, {1.0 / 60, 2.0 / 60, 3.0 / 60}},
        {"interval", 1, 0.5f, 0, 0, {0.5, 1.0}},
        {"four calls", 2, 0.1f, 3, 0.1f, {0.1, 0.2, 0.3, 0.4}},
        {"five calls", 2, 0.1f, 4, 0.1f, {0.1, 0.2, 0.3, 0.4, 0.5}},
        {"once", 3, 0, 0, 0.5f, {0.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Time starts at zero again for each case, so the expected times can be absolute.
        tw::Director::reset();
        tw::Clock::reset();
        auto* s = tw::Scene::create();
        tw::Director::instance().runWithScene(s);
        Ticker* t = Ticker::create();
        s->addChild(t);
        switch (c.form) {
            case 0: ZorTimer::ZorSchedule(t, &Ticker::tick); break;
            case 1: ZorTimer::ZorSchedule(t, &Ticker::tick, c.interval); break;
            case 2: ZorTimer::ZorSchedule(t, &Ticker::tick, c.interval, c.repeat, c.delay); break;
            default: ZorTimer::ZorScheduleOnce(t, &Ticker::tick, c.delay); break;
        }
        // At 60 frames a second, 70 frames are about 1.17 s, past the call at 1.0 but short of
        // 1.5; 90 are 1.5 s, enough for a call beyond the repeat limit to show.
        int n = c.form == 0 ? 3 : c.form == 1 ? 70 : 90;
        for (int i = 0; i < n; ++i) tw::Director::instance().mainLoop(1.0 / 60);
        // Stops the test on a mismatch, as the loop below indexes calls by the expected size.
        ASSERT_EQ(t->calls.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(t->calls[i], c.expected[i], 1e-6);
    }
}

TEST_F(ZorTimerTest, UnscheduleUpdateAndPause) {
    Ticker* t = Ticker::create();
    scene()->addChild(t);
    ZorTimer::ZorSchedule(t, &Ticker::tick);
    ZorTimer::ZorSchedule(t, &Ticker::other);
    frames(2);
    ZorTimer::ZorUnschedule(t, &Ticker::tick);
    frames(2);
    EXPECT_EQ(t->calls.size(), 2u);
    EXPECT_EQ(t->others, 4);

    // Paused frames are not made up for: three pass without a call, and the one after resuming
    // adds one, from 4 to 5.
    ZorTimer::ZorPauseSchedulerAndActions(t);
    frames(3);
    EXPECT_EQ(t->others, 4);
    ZorTimer::ZorResumeSchedulerAndActions(t);
    frames(1);
    EXPECT_EQ(t->others, 5);
    ZorTimer::ZorUnscheduleAllSelectors(t);
    frames(2);
    EXPECT_EQ(t->others, 5);

    ZorTimer::ZorScheduleUpdate(t);
    frames(2);
    EXPECT_EQ(t->updates, 2);
    ZorTimer::ZorUnscheduleUpdate(t);
    frames(2);
    EXPECT_EQ(t->updates, 2);
    // Calls update directly, so it runs although the update schedule is gone.
    ZorTimer::ZorUpdate(t, 0.25f);
    EXPECT_EQ(t->updates, 3);
    EXPECT_FLOAT_EQ(t->lastUpdateDt, 0.25f);
}

TEST_F(ZorTimerTest, OnceNeverRunsForANodeThatLeftTheScene) {
    Ticker* t = Ticker::create();
    scene()->addChild(t);
    ZorTimer::ZorScheduleOnce(t, &Ticker::tick, 0.5f);
    // About 0.17 s, so the call due at 0.5 s is still pending when the node leaves.
    frames(10);
    // Keeps t alive after removeChild so its calls can still be read.
    t->retain();
    scene()->removeChild(t);
    seconds(1);
    EXPECT_TRUE(t->calls.empty());
    t->release();
}

class ZorSoundTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto p = std::make_unique<tw::RecordingAudioPlayer>();
        // Taken before p gives up the player; valid until TearDown replaces the instance.
        player = p.get();
        tw::AudioPlayer::setInstance(std::move(p));
    }
    void TearDown() override {
        tw::AudioPlayer::setInstance(nullptr);
        EngineTest::TearDown();
    }
    tw::RecordingAudioPlayer* player = nullptr;
};

TEST_F(ZorSoundTest, EffectsAndMusicGoToTheSharedPlayer) {
    ZorSound::playEffect("other button.mp3");
    ZorSound::playEffect("other button.mp3", false);
    EXPECT_TRUE(player->liveEffects().empty());  // one-shots are over at once here
    unsigned loop = ZorSound::playEffect("Tissue.mp3", true);
    ASSERT_EQ(player->liveEffects().size(), 1u);
    ZorSound::pauseEffect(loop);
    EXPECT_TRUE(player->isEffectPaused(loop));
    ZorSound::resumeEffect(loop);
    EXPECT_FALSE(player->isEffectPaused(loop));
    ZorSound::stopEffect(loop);
    EXPECT_TRUE(player->liveEffects().empty());

    // Both loop, as a one-shot would be over before there was anything to stop.
    ZorSound::playEffect("a.mp3", true);
    ZorSound::playEffect("b.mp3", true);
    ZorSound::stopAllEffects();
    EXPECT_TRUE(player->liveEffects().empty());

    ZorSound::applyEffectsVolume(0.0f);
    EXPECT_FLOAT_EQ(ZorSound::fetchEffectsVolume(), 0.0f);
    ZorSound::applyMusicVolume(0.2f);
    EXPECT_FLOAT_EQ(ZorSound::fetchMusicVolume(), 0.2f);

    ZorSound::playMusic("BGM.mp3", true);
    EXPECT_TRUE(ZorSound::checkMusicPlaying());
    EXPECT_EQ(player->musicFile(), "BGM.mp3");
    EXPECT_TRUE(player->musicLoops());
    ZorSound::pauseMusic();
    // Paused music does not count as playing, yet checkPlayMusic still reports it.
    EXPECT_FALSE(ZorSound::checkMusicPlaying());
    EXPECT_TRUE(ZorSound::checkPlayMusic());
    ZorSound::resumeMusic();
    EXPECT_TRUE(ZorSound::checkMusicPlaying());
    ZorSound::stopMusic();
    EXPECT_FALSE(ZorSound::checkMusicPlaying());
    ZorSound::playMusic("BGM.mp3");
    EXPECT_FALSE(player->musicLoops());
}

}  // namespace
