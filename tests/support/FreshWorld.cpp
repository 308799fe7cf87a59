/*
 * Puts the engine's shared state back to a known start before and after each test, so that results
 * do not depend on which tests ran earlier. SetUp and TearDown both go through resetWorld(), and
 * each chooses the settings file only after it. The start state of lrand48 is captured once during
 * static initialisation and put back on each reset.
 */
#include "support/FreshWorld.h"

#include <array>
#include <cstdlib>

#include "engine/app/Director.h"
#include "engine/app/HostHooks.h"
#include "engine/app/HostOptions.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/EngineRandom.h"
#include "engine/base/EventLog.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/StateRegistry.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/Language.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/platform/Settings.h"
#include "engine/platform/TaskQueue.h"
#include "engine/platform/jni/JniSupport.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Animation.h"
#include "engine/scene/SpriteFrameCache.h"

namespace tw::test {
namespace {

// lrand48's state as the process started it, read before any test draws: every test
// then draws the sequence a process of its own would.
const std::array<unsigned short, 3> kStartOfLrand48 = [] {
    unsigned short probe[3] = {0, 0, 0};
    // seed48 can only report the old state by replacing it, and it returns a pointer to its own
    // buffer. The values are therefore copied before the second call restores them.
    const unsigned short* old = seed48(probe);
    std::array<unsigned short, 3> start{old[0], old[1], old[2]};
    seed48(start.data());
    return start;
}();

}  // namespace

std::string FreshWorld::testName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "outside-a-test";
    // A slash would split the name into nested folders: "A/Suite.Case/0" becomes "A_Suite.Case_0".
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

std::filesystem::path FreshWorld::freshOutputDir(const std::string& group) {
    // The group keeps folders of one test apart, so emptying "shell" leaves the settings under
    // "world" alone.
    auto dir = std::filesystem::path(TW_BINARY_DIR) / "test-output" / group / testName();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

void FreshWorld::resetWorld() {
    Director::reset();
    TaskQueue::instance().clear();
    HostBridge::instance().clear();
    HostHooks::instance().clear();
    NotificationCenter::instance().clear();
    StateRegistry::instance().clear();
    AnimationCache::purge();
    SpriteFrameCache::purge();
    TextureCache::purge();
    AudioPlayer::setInstance(nullptr);
    // Drained after the director and caches have let go of their objects. The event log is cleared
    // after that, so anything recorded during the steps above is dropped too.
    AutoreleasePool::instance().drain();
    EventLog::instance().clear();
    EventLog::instance().setEnabled(false);
    setHostOptions(HostOptions{});
    Language::setOverride("");
    Jni::setJavaVM(nullptr);
    FileUtils::instance().setSearchPaths({});
    Clock::reset();
    resetEngineRandom();
    // seed48 takes a pointer to non-const, so the saved state is copied first.
    unsigned short start[3] = {kStartOfLrand48[0], kStartOfLrand48[1], kStartOfLrand48[2]};
    seed48(start);
}

void FreshWorld::SetUp() {
    setLogEcho(false);
    resetWorld();
    // Whatever the game stores goes to this test's own file, never the user's.
    Settings::useFile((freshOutputDir("world") / "settings.xml").string());
}

void FreshWorld::TearDown() {
    resetWorld();
    Settings::useFile("");
    setLogEcho(true);
}

}  // namespace tw::test
