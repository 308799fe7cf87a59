/*
 * Checks who receives a post, in what order, and what happens when observers come, go or die
 * around it. Each Watcher appends its name to the fixture's log when it is called, and the tests
 * compare that log after every post. Watchers are reference counted, and a static counter shows
 * when they have really been destroyed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/platform/NotificationCenter.h"
#include "support/FreshWorld.h"

namespace tw::test {
namespace {

class Watcher : public Ref {
public:
    // Shared by all tests in the process; the last test expects zero, so each test must release
    // every Watcher it makes.
    static int alive;
    explicit Watcher(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) { ++alive; }
    ~Watcher() override {
        --alive;
        NotificationCenter::instance().removeAllObservers(this);  // the usual tidy-up
    }
    void seen(Ref* object) {
        // The suffix shows whether the post carried a sender.
        log_->push_back(name_ + (object ? "+object" : ""));
        if (onSeen) onSeen();
    }
    std::function<void()> onSeen;

private:
    std::vector<std::string>* log_;
    std::string name_;
};
int Watcher::alive = 0;

class NotificationCenterTest : public FreshWorld {
protected:
    void TearDown() override {
        // The centre is a singleton that outlives the fixture, while the watchers point at the
        // fixture's log.
        centre.clear();
        FreshWorld::TearDown();
    }
    void watch(Watcher* w, const std::string& name, Ref* sender = nullptr) {
        centre.addObserver(w, callObjectSelector(&Watcher::seen), name, sender);
    }
    NotificationCenter& centre = NotificationCenter::instance();
    std::vector<std::string> log;
};

TEST_F(NotificationCenterTest, APostReachesTheMatchingObserversInOrder) {
    auto* a = new Watcher(&log, "a");
    auto* b = new Watcher(&log, "b");
    auto* filtered = new Watcher(&log, "filtered");
    auto* sender = new Watcher(&log, "sender");
    watch(a, "event_come_to_foreground");
    watch(b, "event_come_to_foreground");
    watch(b, "event_come_to_foreground");  // once only
    watch(filtered, "event_come_to_foreground", sender);
    watch(a, "other");

    centre.postNotification("event_come_to_foreground");
    // "filtered" is absent because it asked for one sender and this post names none.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    log.clear();
    centre.postNotification("event_come_to_foreground", sender);
    EXPECT_EQ(log, (std::vector<std::string>{"a+object", "b+object", "filtered+object"}));
    log.clear();
    centre.removeObserver(b, "event_come_to_foreground");
    centre.postNotification("event_come_to_foreground");
    centre.postNotification("nobody listens");
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    for (auto* w : {a, b, filtered, sender}) w->release();
}

TEST_F(NotificationCenterTest, ObserversMayComeAndGoWhileAPostRuns) {
    auto* first = new Watcher(&log, "first");
    auto* second = new Watcher(&log, "second");
    auto* late = new Watcher(&log, "late");
    // Both changes are made while first is being called, so the observer list changes under a
    // running post.
    first->onSeen = [&] {
        centre.removeObserver(second, "ping");
        watch(late, "ping");
    };
    watch(first, "ping");
    watch(second, "ping");
    centre.postNotification("ping");
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));  // second removed, late not yet
    log.clear();
    // With the callback gone, the second post changes no registrations and shows what the first
    // one left behind.
    first->onSeen = nullptr;
    centre.postNotification("ping");
    EXPECT_EQ(log, (std::vector<std::string>{"first", "late"}));
    for (auto* w : {first, second, late}) w->release();
}

TEST_F(NotificationCenterTest, AnObserverNothingElseHoldsIsDroppedAndFreed) {
    auto* w = new Watcher(&log, "w");
    watch(w, "ping");
    EXPECT_EQ(centre.observerCount("ping"), 1u);
    w->release();  // its owner lets go; the centre alone keeps it no longer
    // Checked before any post, so the entry must be discounted without waiting for a delivery to
    // clear it out.
    EXPECT_EQ(centre.observerCount("ping"), 0u);
    centre.postNotification("ping");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Watcher::alive, 0);
}

}  // namespace
}  // namespace tw::test
