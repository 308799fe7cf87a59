/*
 * Sends real requests to a small server on the loopback address and checks what the callbacks
 * receive, in what order and on which thread. The client does its transfers away from the main
 * thread and puts finished answers in the TaskQueue, and a frame then runs the callbacks, so the
 * tests step frames or poll until something has arrived. Ownership is checked by counting live
 * Receivers.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/base/EventLog.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/TaskQueue.h"
#include "engine/platform/LoopbackHttpServer.h"
#include "support/EngineFixture.h"

namespace tw::test {
namespace {

// A callback target that notes what reached it, and on which thread.
class Receiver : public Ref {
public:
    static int alive;
    Receiver() { ++alive; }
    ~Receiver() override { --alive; }
    // Copies what the tests need out of the response, since it takes no reference to it. Entry n
    // of each list belongs to the nth callback.
    void done(HttpClient*, HttpResponse* r) {
        statuses.push_back(r->statusCode());
        oks.push_back(r->succeeded());
        errors.push_back(r->errorBuffer());
        bodies.push_back(r->responseText());
        tags.push_back(r->tag());
        // Once false it stays false, so a single callback on a wrong thread is not covered up by
        // later ones.
        onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
    }
    std::vector<long> statuses;
    std::vector<bool> oks;
    std::vector<std::string> errors, bodies, tags;
    std::thread::id mainThread = std::this_thread::get_id();
    bool onMainThread = true;
};
int Receiver::alive = 0;

class HttpClientTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The event log is shared by the whole process, so it is emptied here and switched off
        // again in TearDown().
        EventLog::instance().setEnabled(true);
        EventLog::instance().clear();
        client.setConnectTimeout(5);
        client.setTimeout(10);
    }
    void TearDown() override {
        // Comes before the engine is taken down, so that no transfer is still running then.
        client.shutdown();
        EventLog::instance().setEnabled(false);
        EngineTest::TearDown();
    }
    void send(const std::string& url, Receiver* to, const std::string& tag = "") {
        auto* r = new HttpRequest();
        r->setUrl(url);
        r->setTag(tag);
        r->setResponseCallback(to, httpResponseSelector(&Receiver::done));
        client.send(r);
        // The client holds its own reference while the request is under way, so the creating one
        // can go.
        r->release();
    }
    // Real sockets take real time: frames are stepped until the answers are in.
    template <class F>
    bool frameUntil(F done) {
        // Gives up after 4000 turns of at least 2 ms, about 8 seconds, so a lost answer fails the
        // test instead of hanging it.
        for (int i = 0; i < 4000 && !done(); ++i) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    // Declared before the client and therefore destroyed after it, since members go in reverse
    // order.
    LoopbackHttpServer server;
    HttpClient client;
};

TEST_F(HttpClientTest, ResponsesCarryStatusSuccessErrorBodyAndTag) {
    // Status 0 means that no HTTP answer came, whereas 404 is a complete answer that still counts
    // as a failure. The text "onnect" matches with a capital or a small c in front.
    const struct {
        const char* name;
        std::string url;
        long status;
        bool ok;
        const char* body;
        const char* error;  // a part of the error text
    } cases[] = {
        {"found", server.url("/page"), 200, true, "hello /page", ""},
        {"not found", server.url("/missing"), 404, false, "no such page", "404"},
        {"refused", "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort()) + "/", 0, false, "",
         "onnect"},
        {"never answers", server.url("/hang"), 0, false, "", "timed out"},
    };
    // Replaces the 10 seconds from SetUp(), so the case that never answers ends quickly.
    client.setTimeout(0.3);
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* to = new Receiver();
        send(c.url, to, c.name);
        ASSERT_TRUE(frameUntil([&] { return !to->statuses.empty(); }));
        EXPECT_EQ(to->statuses[0], c.status);
        EXPECT_EQ(to->oks[0], c.ok);
        EXPECT_EQ(to->bodies[0], c.body);
        EXPECT_EQ(to->tags[0], c.name);
        // Every string contains the empty string, so a case without an error needs its own exact
        // comparison.
        if (*c.error) EXPECT_NE(to->errors[0].find(c.error), std::string::npos) << to->errors[0];
        else EXPECT_EQ(to->errors[0], "");
        EXPECT_TRUE(to->onMainThread);
        to->release();
    }
}

TEST_F(HttpClientTest, RequestsGoOutAndComeBackInOrderDuringAFrame) {
    auto* to = new Receiver();
    for (int i = 0; i < 5; ++i) send(server.url("/n" + std::to_string(i)), to, std::to_string(i));
    // All answered, yet nothing is delivered outside a frame.
    for (int i = 0; i < 4000 && TaskQueue::instance().pending() < 5; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(TaskQueue::instance().pending(), 5u);
    EXPECT_TRUE(to->tags.empty());
    // One frame runs all five waiting callbacks. They share a receiver, and the tags show the
    // order.
    frames(1);
    EXPECT_EQ(to->tags, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    EXPECT_EQ(server.requests(), (std::vector<std::string>{"GET /n0", "GET /n1", "GET /n2", "GET /n3", "GET /n4"}));
    EXPECT_EQ(client.inFlight(), 0u);
    to->release();
}

TEST_F(HttpClientTest, TheRequestKeepsItsTargetAliveUntilTheCallbackHasRun) {
    auto* to = new Receiver();
    send(server.url("/page"), to);
    to->release();  // the request's reference is the only one left
    EXPECT_EQ(Receiver::alive, 1);
    // Waits on the client and not on the receiver, which may be destroyed as soon as its callback
    // has run.
    ASSERT_TRUE(frameUntil([&] { return client.inFlight() == 0; }));
    EXPECT_EQ(Receiver::alive, 0);
}

TEST_F(HttpClientTest, SendAndCompletionAreRecordedAsHttpEvents) {
    auto* to = new Receiver();
    send(server.url("/missing"), to);
    ASSERT_TRUE(frameUntil([&] { return !to->statuses.empty(); }));
    to->release();
    std::vector<Event> http;
    for (auto& e : EventLog::instance().take())
        if (e.kind == "http") http.push_back(e);
    // One event comes from the send, with method and url, and one from the completion, with status
    // and ok.
    ASSERT_EQ(http.size(), 2u);
    EXPECT_EQ(http[0].text("method"), "GET");
    EXPECT_EQ(http[0].text("url"), server.url("/missing"));
    // std::get throws when the field holds another type, so this checks the stored integer type
    // too.
    EXPECT_EQ(std::get<int64_t>(*http[1].field("status")), 404);
    EXPECT_EQ(std::get<bool>(*http[1].field("ok")), false);
}

TEST_F(HttpClientTest, ShuttingDownAbortsAHangingTransferAndDropsItsCallback) {
    auto* to = new Receiver();
    send(server.url("/hang"), to);
    send(server.url("/page"), to);  // queued behind it
    // Waits until the server has seen the first request, so that the shutdown meets a transfer in
    // progress and not one still in the queue.
    for (int i = 0; i < 4000 && server.requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    to->release();
    client.shutdown();  // with a 10 s timeout, only the abort ends it early
    frames(2);
    // Both requests, the running one and the queued one, have let go of the receiver.
    EXPECT_EQ(Receiver::alive, 0);
    EXPECT_EQ(client.inFlight(), 0u);
}

}  // namespace
}  // namespace tw::test
