/*
 * Feeds JSON messages to the host bridge and checks which registered handler they reach, with what
 * parameters and on which thread. A Listener is a scene node that records its calls, and
 * registerOn() adds one to a scene and registers its handler under a group and a selector name. A
 * message given to receive() is acted on in a following frame, while deliver() calls the handler
 * at once. The bridge is a singleton, so the fixture clears it after each test.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/app/Director.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/Value.h"
#include "engine/scene/Scene.h"
#include "support/EngineFixture.h"

namespace tw::test {
namespace {

class Listener : public Node {
public:
    // Counts live listeners, so a test can tell that one is gone without touching a pointer that
    // may dangle.
    static int alive;
    static Listener* create() {
        auto* l = new Listener();
        l->autorelease();
        return l;
    }
    Listener() { ++alive; }
    ~Listener() override { --alive; }
    void ChangeLabelSelector(Node* sender, void* data) {
        ++calls;
        sawSelf = sender == this;
        // Takes a reference, because the tests read the parameters after the handler has returned.
        params = RefPtr<Value>::retain(static_cast<Value*>(data));
        onMain = std::this_thread::get_id() == mainThread;
    }
    int calls = 0;
    bool sawSelf = false;
    bool onMain = false;
    RefPtr<Value> params;
    // Taken at construction, so a listener has to be created on the main thread for onMain to mean
    // anything.
    std::thread::id mainThread = std::this_thread::get_id();
};
int Listener::alive = 0;

class HostBridgeTest : public EngineTest {
protected:
    void TearDown() override {
        // The bridge outlives the fixture, so a registration left here would be seen by the next
        // test.
        HostBridge::instance().clear();
        EngineTest::TearDown();
    }
    // The scene becomes the listener's owner. Emptying the group first means that a second call
    // replaces the earlier registration instead of adding another handler under the same name.
    Listener* registerOn(Scene* s) {
        auto* l = Listener::create();
        s->addChild(l);
        HostBridge::RemoveSelectorsInGroup("HelloWorldSelectors");
        HostBridge::AddSelector("HelloWorldSelectors", "ChangeLabelSelector", l,
                                callNodeDataSelector(&Listener::ChangeLabelSelector));
        return l;
    }
};

TEST_F(HostBridgeTest, AMessageFromAnotherThreadReachesTheHandlerOnTheMainThreadWithItsParameters) {
    Listener* l = registerOn(scene());
    std::thread host([] {
        HostBridge::instance().receive(
            R"({"selector":"ChangeLabelSelector","params":{"text":"hi","n":3,"x":0.5,"on":true,"list":[1,"two",null]}})");
    });
    // After the join the message has certainly been handed over, so a count of 0 shows that it is
    // waiting for a frame and not that it is late.
    host.join();
    EXPECT_EQ(l->calls, 0);  // not before a frame
    frames(1);
    ASSERT_EQ(l->calls, 1);
    EXPECT_TRUE(l->sawSelf);
    EXPECT_TRUE(l->onMain);
    Value* p = l->params.get();
    ASSERT_EQ(p->kind(), Value::Kind::Dictionary);
    // The keys come back sorted, not in the order of the message, which starts with "text".
    EXPECT_EQ(p->keys(), (std::vector<std::string>{"list", "n", "on", "text", "x"}));
    EXPECT_EQ(p->get("text")->asString(), "hi");
    EXPECT_EQ(p->get("n")->asInt(), 3);
    EXPECT_EQ(p->get("x")->asDouble(), 0.5);
    EXPECT_TRUE(p->get("on")->asBool());
    Value* list = p->get("list");
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ(list->at(1)->asString(), "two");
    EXPECT_TRUE(list->at(2)->isNull());
}

TEST_F(HostBridgeTest, BadMessagesAreLoggedAndDropped) {
    Listener* l = registerOn(scene());
    const struct {
        const char* message;
        const char* logged;
    } cases[] = {
        {"not json at all", "not JSON"},
        {"", "not JSON"},
        {R"({"selector":"ChangeLabelSelector")", "not JSON"},
        {R"(["ChangeLabelSelector"])", "not a JSON object"},
        {R"({"params":{}})", "names no selector"},
        {R"({"selector":42})", "names no selector"},
        {R"({"selector":""})", "names no selector"},
        {R"({"selector":"ChangeLabelSelector","params":[1,2]})", "\"params\" must be an object"},
        {R"({"selector":"ChangeLabelSelector","group":7})", "\"group\" must be a string"},
        {R"({"selector":"NoSuchSelector"})", "no registered selector \"NoSuchSelector\""},
        {R"({"selector":"ChangeLabelSelector","group":"OtherGroup"})", "no registered selector"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.message);
        // A new capture for each case keeps the counts apart. The frame is stepped while it lives,
        // so lines logged at delivery are caught as well as those logged on receipt.
        LogCapture log;
        HostBridge::instance().receive(c.message);
        frames(1);
        EXPECT_EQ(log.count(c.logged), 1u) << (log.lines().empty() ? "(nothing logged)" : log.lines()[0]);
    }
    EXPECT_EQ(l->calls, 0);
    // Missing parameters are an empty dictionary, not an error.
    HostBridge::instance().receive(R"({"selector":"ChangeLabelSelector","group":"HelloWorldSelectors"})");
    frames(1);
    ASSERT_EQ(l->calls, 1);
    EXPECT_EQ(l->params->size(), 0u);
}

TEST_F(HostBridgeTest, ARegistrationNeverOutlivesItsTarget) {
    Listener* first = registerOn(scene());
    // A newer scene registers: the group is cleared first, so only it is reached.
    Scene* next = Scene::create();
    // Registers while the first scene is still the running one, as a scene does that sets itself
    // up before the switch.
    Listener* second = registerOn(next);
    Director::instance().replaceScene(next);
    frames(1);
    EXPECT_EQ(Listener::alive, 1);  // the first went with its scene
    (void)first;
    EXPECT_EQ(HostBridge::instance().registrationCount(), 1u);

    // A scene that registers nothing replaces it: the target goes, the message is dropped.
    Director::instance().replaceScene(Scene::create());
    // The frame carries out the switch, so the message below is sent when its target has already
    // gone.
    frames(1);
    LogCapture log;
    HostBridge::instance().receive(R"({"selector":"ChangeLabelSelector"})");
    frames(1);
    EXPECT_EQ(Listener::alive, 0);
    EXPECT_EQ(log.count("no registered selector"), 1u);
    // Nobody emptied the group this time, yet the second listener's registration is gone as well.
    EXPECT_EQ(HostBridge::instance().registrationCount(), 0u);
    (void)second;
}

TEST_F(HostBridgeTest, AHandlerMayClearItsGroupWhileTheMessageIsDelivered) {
    struct Clearing : Listener {
        void clearing(Node*, void*) {
            ++calls;
            HostBridge::RemoveSelectorsInGroup("HelloWorldSelectors");
        }
    };
    // Made with new because create() would build a plain Listener. After the release below, the
    // scene holds the reference that keeps it.
    auto* c = new Clearing();
    scene()->addChild(c);
    c->release();
    // Registers the same handler twice, so that the first call empties the group while another
    // entry is still due. A delivery that worked through a stale list would make calls 2.
    for (int i = 0; i < 2; ++i)
        HostBridge::AddSelector("HelloWorldSelectors", "ChangeLabelSelector", c,
                                callNodeDataSelector(&Clearing::clearing));
    HostBridge::instance().deliver(R"({"selector":"ChangeLabelSelector"})");
    EXPECT_EQ(c->calls, 1);  // the second registration went before its turn
    EXPECT_EQ(HostBridge::instance().registrationCount(), 0u);
}

}  // namespace
}  // namespace tw::test
