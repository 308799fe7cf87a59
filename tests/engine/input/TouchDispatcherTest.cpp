/*
 * Feeds scripted touch events into the director's touch dispatcher and compares the calls its
 * receivers get, written as short strings, with an expected list. Targeted hears one finger per
 * call and claims chosen ids, while Sets hears a whole set of fingers per call. Both write into
 * the one log the fixture owns, so the order of its entries is the order of calls across
 * receivers. Tests register receivers through the fixture, push phases with send() in window
 * points, then read the log or the Touch itself; the fit test and the malformed event go through
 * handleTouches, which takes host pixels.
 */
#include <functional>
#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "support/EngineFixture.h"

namespace tw::test {
namespace {

using Log = std::vector<std::string>;

// Ids appear in the set's own iteration order, so the log also pins down the order of fingers. The
// text starts as "[", so a comma is added from the second id on: fingers 5 and 3 give "[5,3]".
std::string ids(const TouchSet& set) {
    std::string s = "[";
    for (Touch* t : set) s += (s.size() > 1 ? "," : "") + std::to_string(t->id());
    return s + "]";
}

// A targeted receiver that writes "name:phase#id" and claims the ids it is told to.
class Targeted : public Ref, public TargetedTouchReceiver {
public:
    Targeted(std::string name, Log& log, std::vector<int> claims)
        : name_(std::move(name)), log_(log), claims_(std::move(claims)) {}
    // The entry is logged before the hook runs, so whatever the hook changes shows up after it.
    // The return value is the claim: an id missing from claims_ is declined, yet its began stays
    // in the log.
    bool touchBegan(Touch* t, TouchEvent*) override {
        log_.push_back(name_ + ":began#" + std::to_string(t->id()));
        if (onBegan) onBegan(t);
        return std::find(claims_.begin(), claims_.end(), t->id()) != claims_.end();
    }
    void touchMoved(Touch* t, TouchEvent*) override {
        log_.push_back(name_ + ":moved#" + std::to_string(t->id()));
    }
    // The hook comes last, and no member is read after it, because a test uses it to unregister
    // this very receiver.
    void touchEnded(Touch* t, TouchEvent*) override {
        log_.push_back(name_ + ":ended#" + std::to_string(t->id()));
        if (onEnded) onEnded(t);
    }
    void touchCancelled(Touch* t, TouchEvent*) override {
        log_.push_back(name_ + ":cancelled#" + std::to_string(t->id()));
    }
    // Optional hooks that let a test act from inside a callback, where the dispatcher is in the
    // middle of its work.
    std::function<void(Touch*)> onBegan, onEnded;

private:
    std::string name_;
    Log& log_;
    std::vector<int> claims_;
};

// An all-at-once receiver that writes "name:phase[ids]".
class Sets : public Ref, public AllAtOnceTouchReceiver {
public:
    Sets(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    void touchesBegan(const TouchSet& s, TouchEvent*) override { log_.push_back(name_ + ":began" + ids(s)); }
    void touchesMoved(const TouchSet& s, TouchEvent*) override { log_.push_back(name_ + ":moved" + ids(s)); }
    void touchesEnded(const TouchSet& s, TouchEvent*) override { log_.push_back(name_ + ":ended" + ids(s)); }
    void touchesCancelled(const TouchSet& s, TouchEvent*) override {
        log_.push_back(name_ + ":cancelled" + ids(s));
    }

private:
    std::string name_;
    Log& log_;
};

class TouchDispatcherTest : public EngineTest {
protected:
    TouchDispatcher& td() { return Director::instance().touchDispatcher(); }
    // Owned by the test; the dispatcher adds its own reference while they are registered.
    Targeted* targeted(const std::string& name, int priority, bool swallows, std::vector<int> claims) {
        // The autorelease hands the creation reference to the pool, so tests need no release of
        // their own.
        auto* r = new Targeted(name, log, std::move(claims));
        r->autorelease();
        td().addTargetedReceiver(r, priority, swallows);
        return r;
    }
    Sets* sets(const std::string& name, int priority) {
        auto* r = new Sets(name, log);
        r->autorelease();
        td().addAllAtOnceReceiver(r, priority);
        return r;
    }
    // Sends one event with all its fingers at the same place. The points are built from the id
    // count, so the two lists cannot differ in length.
    void send(TouchPhase phase, std::vector<int> touchIds, float x = 10, float y = 10) {
        std::vector<Vec2> at(touchIds.size(), Vec2{x, y});
        td().handleTouchesInPoints(phase, touchIds, at);
    }
    Log log;
};

// One row of a registration table; swallows and claims are used just when targeted is true, since
// sets() takes neither.
struct Receiver {
    const char* name;
    int priority;
    bool targeted, swallows;
    std::vector<int> claims;
};

// A set of receivers and the full log that one finger's began, moved and ended must produce with
// them.
struct OrderCase {
    const char* name;
    std::vector<Receiver> receivers;  // in registration order
    Log expected;                     // for began, moved, ended of touch 1
};

// Claiming and swallowing are separate. In the third case strip (-150) claims without swallowing,
// so the touch still reaches menu (-128); menu would swallow but declines, so s hears it too and
// menu gets no moved or ended.
TEST_F(TouchDispatcherTest, ReceiversAreAskedByPriorityAndSwallowedTouchesGoNoFurther) {
    const OrderCase cases[] = {
        {"lower number first, equals in registration order",
         {{"a", 0, true, false, {1}},
          {"b", -10, true, false, {1}},
          {"c", 0, true, false, {1}},
          {"s", 0, false, false, {}}},
         {"b:began#1", "a:began#1", "c:began#1", "s:began[1]", "b:moved#1", "a:moved#1", "c:moved#1",
          "s:moved[1]", "b:ended#1", "a:ended#1", "c:ended#1", "s:ended[1]"}},
        {"a swallowing claim hides the touch from everyone after",
         {{"low", 5, true, false, {1}}, {"menu", -128, true, true, {1}}, {"s", 0, false, false, {}}},
         {"menu:began#1", "menu:moved#1", "menu:ended#1"}},
        {"a declined touch goes on; only the claimer follows it",
         {{"menu", -128, true, true, {}}, {"strip", -150, true, false, {1}}, {"s", 0, false, false, {}}},
         {"strip:began#1", "menu:began#1", "s:began[1]", "strip:moved#1", "s:moved[1]", "strip:ended#1",
          "s:ended[1]"}},
        {"all-at-once receivers by priority too",
         {{"late", 3, false, false, {}}, {"early", -3, false, false, {}}},
         {"early:began[1]", "late:began[1]", "early:moved[1]", "late:moved[1]", "early:ended[1]",
          "late:ended[1]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // The cases share one fixture, so receivers and log entries of the case before must go
        // first. Finger 1 can be reused because each case ends with its release.
        td().removeAll();
        for (const auto& r : c.receivers) {
            if (r.targeted)
                targeted(r.name, r.priority, r.swallows, r.claims);
            else
                sets(r.name, r.priority);
        }
        send(TouchPhase::Began, {1});
        send(TouchPhase::Moved, {1});
        send(TouchPhase::Ended, {1});
        EXPECT_EQ(log, c.expected);
    }
}

// Targeted receivers are asked finger by finger, then the unswallowed rest goes out as one set: of
// 5, 7 and 3 the menu claims 7, which leaves [5,3] for the layer.
TEST_F(TouchDispatcherTest, MultiTouchSetsKeepTheHostsOrderAndCarryOnlyWhatIsLeft) {
    targeted("menu", -128, true, {7});
    sets("layer", 0);
    send(TouchPhase::Began, {5, 7, 3});
    send(TouchPhase::Moved, {7});  // only the claimed finger moves: no empty set goes out
    // The set follows the order of this event, not the order in which the fingers went down, hence
    // [3,5] after a began of [5,3].
    send(TouchPhase::Moved, {3, 5});
    // One event can be split between receivers: 7 is cancelled at the menu that claimed it, 3 at
    // the layer, and 5 stays live until its release.
    send(TouchPhase::Cancelled, {3, 7});
    send(TouchPhase::Ended, {5});
    EXPECT_EQ(log, (Log{"menu:began#5", "menu:began#7", "menu:began#3", "layer:began[5,3]", "menu:moved#7",
                        "layer:moved[3,5]", "menu:cancelled#7", "layer:cancelled[3]", "layer:ended[5]"}));
    EXPECT_EQ(td().liveTouchCount(), 0u);
}

TEST_F(TouchDispatcherTest, FingersKeepTheirTouchAcrossEventsAndAreForgottenWhenLifted) {
    // The pointer is taken once, at began, and read after two moves, so it shows that the same
    // Touch object is updated in place.
    Touch* seen = nullptr;
    Targeted* r = targeted("r", 0, true, {1});
    r->onBegan = [&](Touch* t) { seen = t; };
    send(TouchPhase::Began, {1}, 10, 20);
    send(TouchPhase::Moved, {1}, 15, 25);
    send(TouchPhase::Moved, {1}, 30, 40);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->location(), Vec2(30, 40));
    // The previous location is that of the event before, not of the start, so the delta is (30,40)
    // - (15,25) = (15,15).
    EXPECT_EQ(seen->previousLocation(), Vec2(15, 25));
    EXPECT_EQ(seen->startLocation(), Vec2(10, 20));
    EXPECT_EQ(seen->delta(), Vec2(15, 15));

    // Moves and releases of fingers never seen going down are not followed.
    send(TouchPhase::Moved, {9});
    send(TouchPhase::Ended, {9});
    // A second began for a finger still down: the host lost its release.
    send(TouchPhase::Began, {1});
    // The log must show a cancel for the first press before the new began, so that a receiver can
    // finish one gesture before another starts under the same id.
    send(TouchPhase::Ended, {1});
    EXPECT_EQ(log, (Log{"r:began#1", "r:moved#1", "r:moved#1", "r:cancelled#1", "r:began#1", "r:ended#1"}));
    EXPECT_EQ(td().liveTouchCount(), 0u);
}

// Removal and registration differ in timing: a removed receiver hears nothing more, even of the
// event being dispatched, while an added one waits for the next event. isRegistered already
// reports both changes inside the callback.
TEST_F(TouchDispatcherTest, ChangesDuringADispatchTakeEffectAfterIt) {
    Targeted* a = targeted("a", 0, false, {1});
    Targeted* b = targeted("b", 1, false, {1});
    Sets* s = sets("s", 0);
    Targeted* late = nullptr;
    a->onBegan = [&](Touch*) {
        td().removeReceiver(static_cast<TargetedTouchReceiver*>(b));
        td().removeReceiver(static_cast<AllAtOnceTouchReceiver*>(s));
        late = targeted("late", -5, false, {1});
        EXPECT_TRUE(td().isRegistered(late));
        EXPECT_FALSE(td().isRegistered(static_cast<TargetedTouchReceiver*>(b)));
    };
    send(TouchPhase::Began, {1});
    EXPECT_EQ(log, (Log{"a:began#1"}));  // b and s removed at once; late not asked yet
    // Without this the next began would remove and register all over again.
    a->onBegan = nullptr;
    log.clear();
    // Finger 1 is still down, so a new id keeps a cancel out of the log. With priority -5, late is
    // now asked before a.
    send(TouchPhase::Began, {2});
    EXPECT_EQ(log, (Log{"late:began#2", "a:began#2"}));
}

// The receiver's only owner is the dispatcher: a receiver that unregisters itself in
// its own callback must live until the callback has returned.
TEST_F(TouchDispatcherTest, AReceiverThatUnregistersItselfSurvivesItsCallback) {
    struct Mortal : Targeted {
        using Targeted::Targeted;
        // The flag lives outside the object, because the object itself cannot be read once it is
        // gone. The pointer must be set before the last release.
        ~Mortal() override { *dead = true; }
        bool* dead = nullptr;
    };
    bool dead = false;
    auto* m = new Mortal("m", log, {1});
    m->dead = &dead;
    td().addTargetedReceiver(m, 0, true);
    // Gives up the creation reference and leaves the dispatcher's as the last one. targeted()
    // would not do here, as the pool would hold the receiver as well.
    m->release();
    m->onEnded = [&](Touch*) {
        // The function now running is stored in m, so if the removal destroyed m at once, this
        // lambda would be destroyed while it executes.
        td().removeReceiver(static_cast<TargetedTouchReceiver*>(m));
        EXPECT_FALSE(dead);
    };
    send(TouchPhase::Began, {1});
    send(TouchPhase::Ended, {1});
    EXPECT_TRUE(dead);
}

TEST_F(TouchDispatcherTest, SwitchingDispatchOffCancelsLiveFingersAndMutesNewOnes) {
    targeted("menu", -128, true, {1});
    sets("layer", 0);
    send(TouchPhase::Began, {1, 2});
    // Each receiver is cancelled just for what it was following: menu for finger 1, which it
    // claimed, and layer for finger 2, which menu declined.
    td().setDispatchEnabled(false);
    send(TouchPhase::Moved, {1, 2});
    send(TouchPhase::Began, {3});
    td().setDispatchEnabled(true);
    send(TouchPhase::Moved, {1, 2, 3});  // all three went unheard: nothing
    send(TouchPhase::Ended, {1, 2, 3});
    // A finger that goes down after the switch is heard normally. Menu claims just id 1, so 4
    // passes on to the layer.
    send(TouchPhase::Began, {4});
    EXPECT_EQ(log, (Log{"menu:began#1", "menu:began#2", "layer:began[2]", "menu:cancelled#1",
                        "layer:cancelled[2]", "menu:began#4", "layer:began[4]"}));
}

TEST_F(TouchDispatcherTest, AMalformedEventIsLoggedAndDropped) {
    sets("layer", 0);
    LogCapture cap;
    // The whole event is dropped, including finger 1, which does have a location.
    td().handleTouches(TouchPhase::Began, {1, 2}, {{1, 1}});
    EXPECT_TRUE(cap.contains("2 ids and 1 locations"));
    EXPECT_TRUE(log.empty());
    send(TouchPhase::Began, {4, 4});  // a repeated id counts once
    EXPECT_EQ(log, (Log{"layer:began[4]"}));
}

struct FitCase {
    const char* name;
    Size frame;
    Vec2 view;      // host pixels, top-left origin
    Vec2 expected;  // window points, bottom-left origin
};

// The scale is the smaller of width / 320 and height / 480, and the window is centred. For
// 1080x1920 that is min(3.375, 4) = 3.375, so the margin is (1920 - 480 * 3.375) / 2 = 150 pixels
// and y = 480 - (viewY - 150) / 3.375. Touches in a margin are not clamped: view y 0 gives about
// 524.4.
TEST_F(TouchDispatcherTest, ViewPixelsBecomeWindowPointsThroughTheShowAllFit) {
    const FitCase cases[] = {
        {"640x960 is exactly twice the window", {640, 960}, {0, 0}, {0, 480}},
        {"640x960 far corner", {640, 960}, {640, 960}, {320, 0}},
        {"640x960 middle", {640, 960}, {320, 480}, {160, 240}},
        // scale 3.375, the window is 1620 high: 150 pixels of margin top and bottom
        {"16:9 frame corner lies in the top margin", {1080, 1920}, {0, 0}, {0, 480 + 150 / 3.375f}},
        {"16:9 window's top edge", {1080, 1920}, {0, 150}, {0, 480}},
        {"16:9 middle", {1080, 1920}, {540, 960}, {160, 240}},
        // 20:9: 390 pixels of margin top and bottom
        {"20:9 window's bottom edge", {1080, 2400}, {1080, 2010}, {320, 0}},
        {"20:9 middle", {1080, 2400}, {540, 1200}, {160, 240}},
        // scale 4.2667, the window is 1365.3 wide: 85.3 pixels of margin at each side
        {"4:3 frame corner lies in the left margin", {1536, 2048}, {0, 0}, {-20, 480}},
        {"4:3 middle", {1536, 2048}, {768, 1024}, {160, 240}},
    };
    Touch* seen = nullptr;
    Targeted* r = targeted("r", 0, true, {1});
    r->onBegan = [&](Touch* t) { seen = t; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The frame size must be in place before the touch, since the conversion depends on it.
        Director::instance().setFrameSize(c.frame);
        td().handleTouches(TouchPhase::Began, {1}, {c.view});
        ASSERT_NE(seen, nullptr);
        EXPECT_NEAR(seen->location().x, c.expected.x, 1e-3);
        EXPECT_NEAR(seen->location().y, c.expected.y, 1e-3);
        EXPECT_EQ(seen->viewLocation(), c.view);
        // Lifts the finger, so that the next case's began is a fresh press and not a repeated one.
        td().handleTouches(TouchPhase::Ended, {1}, {c.view});
        // Cleared so that the check above proves a began arrived in the next case too, instead of
        // passing on an old pointer.
        seen = nullptr;
    }
}

}  // namespace
}  // namespace tw::test
