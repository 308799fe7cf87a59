// The scene-state registry as the dump shows it: member names, reassignment, arrays,
// unnamed nodes, and owners that go away.
#include <jansson.h>

#include "DriverTestSupport.h"
#include "engine/base/StateRegistry.h"
#include "host/Dump.h"
#include "support/EngineFixture.h"

namespace tw::test {
namespace {

// Checks the registry through the parsed text of a dump, without running the driver.
class StateRegistryDumpTest : public EngineTest {
protected:
    void TearDown() override {
        // The registry is shared by the whole process and holds plain addresses, some of them of
        // locals in a test body that has already returned. Clearing it keeps them from being read
        // by a later dump.
        StateRegistry::instance().clear();
        EngineTest::TearDown();
    }
    Json dump() {
        json_error_t e;
        Json j(json_loads(makeDump(0, 0, {}).c_str(), 0, &e));
        EXPECT_TRUE(j) << e.text;
        return j;
    }
};

// make() returns an autoreleased object, so a test must add it to a parent or retain it before the
// pool drains.
struct Screen : Layer {
    Node* current = nullptr;
    Node* holder = nullptr;
    Sprite* row[3] = {nullptr, nullptr, nullptr};
    int score = 0;
    float speed = 0;
    bool open = false;
    static Screen* make() {
        auto* s = new Screen();
        s->autorelease();
        return s;
    }
};

TEST_F(StateRegistryDumpTest, MembersAppearUnderTheirNamesAndFollowReassignment) {
    auto& in = StateRegistry::instance();
    Screen* screen = Screen::make();
    scene()->addChild(screen);
    in.setClassName(screen, "Screen");
    Node* holder = screen->holder = Node::create();
    screen->addChild(holder);
    Node* a = Node::create();
    Node* b = Node::create();
    holder->addChild(a);
    holder->addChild(b);
    // A reference to the pointer, so that the array elements themselves are filled and not a copy.
    for (auto*& s : screen->row) {
        s = Sprite::create("row.png");
        // The sprites hang under b although the array belongs to the screen: a name comes from the
        // member that points at a node, not from its parent.
        b->addChild(s);
    }
    Node* named = Node::create();
    named->setName("caption");
    screen->addChild(named);
    screen->current = a;
    in.watchNode(screen, "current", &screen->current);
    in.watchNode(screen, "holder", &screen->holder);
    in.watchNodeArray(screen, "row", screen->row, 3);
    in.watchInt(screen, "score", &screen->score);
    in.watchFloat(screen, "speed", &screen->speed);
    in.watchBool(screen, "open", &screen->open);
    int counters[3] = {1, 0, 1};
    in.watchIntArray(screen, "counters", counters, 3);
    screen->score = 12;
    // 0.1f widened to double is slightly off 0.1, so the exact comparison below would fail if the
    // dump wrote it out unrounded.
    screen->speed = 0.1f;

    Json d = dump();
    EXPECT_EQ(str(d.get(), "scene"), "Screen");
    // Here a is "current", and b, which no member points at, gets its index among the children:
    // node#1, so its named sibling is counted. "caption" comes from setName alone.
    EXPECT_EQ(paths(d.get()), (std::vector<std::string>{"Screen", "Screen/holder", "Screen/holder/current",
                                                        "Screen/holder/node#1", "Screen/holder/node#1/row[0]",
                                                        "Screen/holder/node#1/row[1]",
                                                        "Screen/holder/node#1/row[2]", "Screen/caption"}));
    EXPECT_EQ(str(nodeAt(d.get(), "Screen/holder/node#1/row[2]"), "picture"), "row.png");
    json_t* state = field(d.get(), "state");
    EXPECT_EQ(integer(state, "score"), 12);
    EXPECT_DOUBLE_EQ(num(state, "speed"), 0.1) << "floats are written as their shortest decimal";
    EXPECT_TRUE(json_is_false(field(state, "open")));
    char* list = json_dumps(field(state, "counters"), JSON_COMPACT);
    EXPECT_STREQ(list, "[1,0,1]") << "a member array is one list";
    std::free(list);

    // The member now points elsewhere: the names move with it.
    screen->current = b;
    // Nothing is registered again: the registry was given the member's address, so a dump sees its
    // present value. Now a falls back to node#0 and b takes "current" along with the row below it.
    Json after = dump();
    EXPECT_NE(nodeAt(after.get(), "Screen/holder/node#0"), nullptr);
    EXPECT_NE(nodeAt(after.get(), "Screen/holder/current/row[1]"), nullptr);
}

TEST_F(StateRegistryDumpTest, EntriesOfADestroyedOwnerVanishAndDanglingMembersAreHarmless) {
    auto& in = StateRegistry::instance();
    Screen* screen = Screen::make();
    // This hold keeps the screen alive after removeChild below, so that the release there is what
    // destroys it.
    screen->retain();
    in.setClassName(screen, "Screen");
    in.watchInt(screen, "score", &screen->score);
    // A member left pointing at a node that is freed.
    screen->current = Node::create();
    in.watchNode(screen, "current", &screen->current);
    scene()->addChild(screen);
    frames(1);  // the pool drains: the member's node is gone
    Json d = dump();
    EXPECT_EQ(paths(d.get()), std::vector<std::string>{"Screen"});

    // Used only as a key once the object is gone; it must not be dereferenced.
    const Node* address = screen;
    scene()->removeChild(screen);
    screen->release();
    EXPECT_EQ(in.owner(address), nullptr);
    EXPECT_EQ(in.className(address), nullptr);
}

TEST_F(StateRegistryDumpTest, GlobalsKeepTheirOrderAndRegisteringANameAgainReplacesIt) {
    auto& in = StateRegistry::instance();
    int character = 1;
    int tasks[5] = {0, 2, 5, 0, 0};
    float pixels = 100;
    bool flag = false;
    in.watchGlobalInt("character", &character);
    in.watchGlobalIntArray("tasks", tasks, 5);
    in.watchGlobalFloat("pixels", &pixels);
    in.watchGlobalBool("flag", &flag);
    int other = 3;
    // The name keeps its first place in the list but now reads from other, hence 3 in front of
    // "tasks".
    in.watchGlobalInt("character", &other);
    Json d = dump();
    char* text = json_dumps(field(d.get(), "globals"), JSON_COMPACT);
    // Comparing the whole text checks the order as well as the values, that zeros inside an array
    // stay, and that a whole float is still written as 100.0.
    EXPECT_STREQ(text, "{\"character\":3,\"tasks\":[0,2,5,0,0],\"pixels\":100.0,\"flag\":false}");
    std::free(text);
}

}  // namespace
}  // namespace tw::test
