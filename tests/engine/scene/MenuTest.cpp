/*
 * Plays touches through the shared touch dispatcher against a row of three items and checks which
 * item is selected, which one fires and what leaks through to a layer behind the menu. The fixture
 * builds that stage anew for each test, and the script test rebuilds it for each row of its table.
 * Items report by appending to a string, the layer behind appends the phases it hears, and the
 * helper that reads the selection compares the items' flags with the menu's own record. Further
 * tests cover touch priority, removal of the menu in mid-touch, alignment arithmetic, the
 * factories and the items that show pictures.
 */
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/base/Array.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Image.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "support/EngineFixture.h"

namespace tw::test {
namespace {

// The scene layer behind the menu: it hears, as sets, whatever the menu let through.
class BehindLayer : public Layer {
public:
    static BehindLayer* create() {
        auto* l = new BehindLayer();
        l->autorelease();
        // Only the switch is set here; the layer starts to hear touches once SetUp has put it on
        // the stage.
        l->setTouchEnabled(true);
        return l;
    }
    void touchesBegan(const TouchSet&, TouchEvent*) override { heard += "began "; }
    void touchesMoved(const TouchSet&, TouchEvent*) override { heard += "moved "; }
    void touchesEnded(const TouchSet&, TouchEvent*) override { heard += "ended "; }
    void touchesCancelled(const TouchSet&, TouchEvent*) override { heard += "cancelled "; }
    std::string heard;
};

// A menu at the window centre holding a row of three 100 x 40 items with 10 between
// them: in window points a spans x 0..100, b 110..210, c 220..320, all y 220..260.
struct World {
    // These pointers are borrowed. The stage keeps the nodes alive, so a test that removes one and
    // still needs it has to retain it.
    BehindLayer* behind;
    Node* holder;
    Menu* menu;
    MenuItem* items[3];
    // Each item appends its letter when it fires, so a double firing would show up as "bb".
    std::string fired;
};

class MenuTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Clears the letters and pointers of the previous round, because the script test calls
        // SetUp again on the same fixture object.
        w = World{};
        w.behind = BehindLayer::create();
        scene()->addChild(w.behind);
        // An extra parent between scene and menu, so that a test can hide an ancestor without
        // hiding the layer behind.
        w.holder = Node::create();
        scene()->addChild(w.holder);
        for (int i = 0; i < 3; ++i) {
            const std::string name(1, static_cast<char>('a' + i));
            w.items[i] = MenuItem::create([this, name](MenuItem*) { w.fired += name; });
            w.items[i]->setContentSize({100, 40});
        }
        w.menu = Menu::create({w.items[0], w.items[1], w.items[2]});
        // The row is 3 * 100 + 2 * 10 = 320 wide, exactly the window, so its left edge falls on x
        // 0 when centred on 160.
        w.menu->alignItemsHorizontallyWithPadding(10);
        w.holder->addChild(w.menu);
    }
    // Sends one finger per call. The same id has to be used from Began to Ended for the dispatcher
    // to treat the calls as one touch.
    void touch(TouchPhase phase, float x, float y, int id = 1) {
        Director::instance().touchDispatcher().handleTouchesInPoints(phase, {id}, {{x, y}});
    }
    // 'a'..'c' for the one selected item, '-' for none.
    char selection() const {
        std::string s;
        for (int i = 0; i < 3; ++i)
            if (w.items[i]->isSelected()) s += static_cast<char>('a' + i);
        // Two selected items at once give '?', which matches no expected step and so fails the
        // test.
        if (s.size() > 1) return '?';
        const char shown = s.empty() ? '-' : s[0];
        const MenuItem* held = w.menu->selectedItem();
        // Index arithmetic: items[1] adds 1 to 'a' and items[2] adds 2, so holding the third item
        // gives 'c'.
        const char kept =
            held ? static_cast<char>('a' + (held == w.items[1]) + 2 * (held == w.items[2])) : '-';
        // Returns '!' when the items' flags and the menu's own selected item disagree, so each
        // step checks both records at once.
        return shown == kept ? shown : '!';
    }
    World w;
};

struct Step {
    TouchPhase phase;
    float x, y;
    char selected;  // after the step
};

struct ScriptCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table can capture nothing and must reach the
    // stage through the World they are given.
    void (*setup)(World&);
    std::vector<Step> steps;
    const char* fired;
    const char* behindHeard;
};

constexpr auto B = TouchPhase::Began;
constexpr auto M = TouchPhase::Moved;
constexpr auto E = TouchPhase::Ended;
constexpr auto C = TouchPhase::Cancelled;

void nothing(World&) {}

TEST_F(MenuTest, TouchScriptsSelectFollowAndFireTheRightItem) {
    // Two cases need arithmetic. The menu is 320 x 480 with its corner at (160, 240), so its
    // centre is at (320, 480); at half scale its origin moves to (320 - 80, 480 - 120) = (240,
    // 360), and b, 100 wide about that origin, spans 240 - 25 to 240 + 25. Item a at half scale
    // keeps its centre at x 50 and spans 25..75, so x 10 misses and x 30 hits.
    const ScriptCase cases[] = {
        {"a tap on an item fires it on release and is swallowed",
         nothing,
         {{B, 160, 240, 'b'}, {E, 160, 240, '-'}},
         "b",
         ""},
        {"an edge counts as on the item", nothing, {{B, 100, 260, 'a'}, {E, 100, 260, '-'}}, "a", ""},
        {"a touch outside every item is not claimed",
         nothing,
         {{B, 160, 400, '-'}, {E, 160, 400, '-'}},
         "",
         "began ended "},
        {"the gap between items is no item",
         nothing,
         {{B, 105, 240, '-'}, {E, 105, 240, '-'}},
         "",
         "began ended "},
        {"a disabled item is skipped",
         [](World& w) { w.items[1]->setEnabled(false); },
         {{B, 160, 240, '-'}, {E, 160, 240, '-'}},
         "",
         "began ended "},
        {"a hidden item is skipped",
         [](World& w) { w.items[1]->setVisible(false); },
         {{B, 160, 240, '-'}, {E, 160, 240, '-'}},
         "",
         "began ended "},
        {"a hidden menu claims nothing",
         [](World& w) { w.menu->setVisible(false); },
         {{B, 160, 240, '-'}, {E, 160, 240, '-'}},
         "",
         "began ended "},
        {"a hidden ancestor hides the menu",
         [](World& w) { w.holder->setVisible(false); },
         {{B, 160, 240, '-'}, {E, 160, 240, '-'}},
         "",
         "began ended "},
        {"a disabled menu claims nothing",
         [](World& w) { w.menu->setEnabled(false); },
         {{B, 160, 240, '-'}, {E, 160, 240, '-'}},
         "",
         "began ended "},
        {"a transparent menu still answers",
         [](World& w) { w.menu->setOpacity(0); },
         {{B, 160, 240, 'b'}, {E, 160, 240, '-'}},
         "b",
         ""},
        {"sliding off every item and lifting fires nothing",
         nothing,
         {{B, 50, 240, 'a'}, {M, 160, 240, 'b'}, {M, 160, 400, '-'}, {E, 160, 400, '-'}},
         "",
         ""},
        {"sliding onto another item fires that one",
         nothing,
         {{B, 50, 240, 'a'}, {M, 60, 250, 'a'}, {M, 270, 240, 'c'}, {E, 270, 240, '-'}},
         "c",
         ""},
        {"sliding onto a disabled item selects nothing",
         [](World& w) { w.items[2]->setEnabled(false); },
         {{B, 50, 240, 'a'}, {M, 270, 240, '-'}, {E, 270, 240, '-'}},
         "",
         ""},
        {"a cancelled touch unselects and fires nothing",
         nothing,
         {{B, 160, 240, 'b'}, {C, 160, 240, '-'}},
         "",
         ""},
        // Scaled about its centre: b now spans 215..265 x 350..370 in the window.
        {"a scaled menu tests touches in its own space",
         [](World& w) { w.menu->setScale(0.5f); },
         {{B, 160, 240, '-'}, {E, 160, 240, '-'}, {B, 240, 360, 'b'}, {E, 240, 360, '-'}},
         "b",
         "began ended "},
        {"a scaled item's rectangle shrinks with it",
         [](World& w) { w.items[0]->setScale(0.5f); },
         {{B, 10, 240, '-'}, {E, 10, 240, '-'}, {B, 30, 240, 'a'}, {E, 30, 240, '-'}},
         "a",
         "began ended "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Tears down the stage from the previous case, or from the framework's own SetUp on the
        // first pass, before building a new one. The framework's final TearDown then pairs with
        // the last SetUp here.
        TearDown();
        SetUp();
        // Runs after the row was aligned, so a scale set here shrinks things in place and does not
        // move the neighbours.
        c.setup(w);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            touch(s.phase, s.x, s.y);
            EXPECT_EQ(selection(), s.selected) << "after step " << i;
        }
        EXPECT_EQ(w.fired, c.fired);
        EXPECT_EQ(w.behind->heard, c.behindHeard);
        // Every script ends with the finger lifted or cancelled, so a menu still tracking here
        // would have lost the end of a touch.
        EXPECT_EQ(w.menu->state(), MenuState::Waiting);
    }
}

// Logs each touch offered to it and declines it, so the touch goes on to the next receiver and the
// log shows who was asked before whom.
class Spy : public Ref, public TargetedTouchReceiver {
public:
    explicit Spy(std::string& log, const char* name) : log_(log), name_(name) {}
    bool touchBegan(Touch* t, TouchEvent*) override {
        log_ += name_ + std::to_string(t->id()) + " ";
        return false;
    }

private:
    std::string& log_;
    std::string name_;
};

TEST_F(MenuTest, TheMenuSitsAtMinus128AndTracksOneFingerAtATime) {
    std::string seen;
    auto* before = new Spy(seen, "before");
    auto* after = new Spy(seen, "after");
    auto& td = Director::instance().touchDispatcher();
    // The spies sit one step on either side of the menu. Lower numbers are asked first, so any
    // shift of the menu's priority past a spy changes the log.
    td.addTargetedReceiver(before, kMenuTouchPriority - 1, false);
    td.addTargetedReceiver(after, kMenuTouchPriority + 1, false);
    // Gives up the reference from new. The dispatcher's own hold keeps the spies alive from here,
    // so this must come after they are added.
    before->release();
    after->release();

    touch(B, 160, 240, 1);
    touch(B, 50, 240, 2);  // a second finger while tracking is not the menu's
    touch(E, 50, 240, 2);
    touch(E, 160, 240, 1);
    // Finger 1 stops at the menu, so the second spy never sees it. Finger 2 arrives while the menu
    // is busy, passes it, and reaches both the second spy and the layer behind, and lifting it
    // over a fires nothing.
    EXPECT_EQ(seen, "before1 before2 after2 ");
    EXPECT_EQ(w.fired, "b");
    EXPECT_EQ(w.behind->heard, "began ended ");
}

class Owner : public Ref {
public:
    void pressed(Node* sender) {
        // Read before the removal below, which may drop the last reference to the menu and, with
        // it, to the sender.
        senderTag = sender->tag();
        menu->removeFromParent();
    }
    Menu* menu = nullptr;
    int senderTag = 0;
};

TEST_F(MenuTest, AnItemMayTakeItsMenuOffTheStageWhenItFires) {
    // Adopt takes over the reference that new created, so the owner is freed when this pointer
    // goes out of scope.
    auto owner = RefPtr<Owner>::adopt(new Owner());
    owner->menu = w.menu;
    w.items[1]->setTag(42);
    w.items[1]->setTarget(owner.get(), callNodeSelector(&Owner::pressed));
    frames(1);  // only the tree holds the menu and its items now
    touch(B, 160, 240);
    touch(E, 160, 240);
    EXPECT_EQ(owner->senderTag, 42);
    EXPECT_EQ(w.holder->children().size(), 0u);
    // The dispatcher must still finish its bookkeeping for the finger although the menu vanished
    // during the delivery of its end.
    EXPECT_EQ(Director::instance().touchDispatcher().liveTouchCount(), 0u);
}

TEST_F(MenuTest, LeavingTheStageMidTouchLetsTheItemGo) {
    touch(B, 160, 240);
    // Without this the removal could free the menu, which is questioned and put back on the stage
    // below.
    w.menu->retain();
    w.menu->removeFromParent();
    // Leaving the stage has to clear both the item's flag and the menu's record, since no end of
    // touch will come to do it.
    EXPECT_EQ(selection(), '-');
    EXPECT_EQ(w.menu->state(), MenuState::Waiting);
    touch(E, 160, 240);
    EXPECT_EQ(w.fired, "");
    w.holder->addChild(w.menu);  // back on stage it answers again
    w.menu->release();
    // A full tap on c, 220..320, shows that the menu registered again and is no longer waiting for
    // the earlier finger.
    touch(B, 270, 240);
    touch(E, 270, 240);
    EXPECT_EQ(w.fired, "c");
    // The finger the menu had swallowed stayed swallowed after the menu left.
    EXPECT_EQ(w.behind->heard, "");
}

struct AlignCase {
    const char* name;
    bool column;
    float spacing;
    // Sizes, scales and expected centres run in parallel, one entry per item; the loops index all
    // three by the same number.
    std::vector<Size> sizes;
    std::vector<float> scales;
    std::vector<float> expected;  // x of each centre for a row, y for a column
};

TEST_F(MenuTest, RowsAndColumnsAreCentredOnTheMenuOrigin) {
    // Rows run left to right, columns top to bottom with y pointing up. In the scaled row the
    // widths are 100 and 200, together 300, so it starts at -150 and the centres are -150 + 50 =
    // -100 and -50 + 100 = 50. In the last column 20 + 5 + 40 = 65, so the top is 32.5 and the
    // centres are 32.5 - 10 = 22.5 and 32.5 - 25 - 20 = -12.5.
    const AlignCase cases[] = {
        {"row of three 100 wide, spacing 10",
         false,
         10,
         {{100, 10}, {100, 10}, {100, 10}},
         {1, 1, 1},
         {-110, 0, 110}},
        {"column of two 50 high, spacing 0", true, 0, {{10, 50}, {10, 50}}, {1, 1}, {25, -25}},
        {"row widths count the x scale", false, 0, {{100, 10}, {100, 10}}, {1, 2}, {-100, 50}},
        {"column with spacing and unequal heights", true, 5, {{10, 20}, {10, 40}}, {1, 1}, {22.5f, -12.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Menu* m = Menu::create();
        std::vector<MenuItem*> items;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            MenuItem* it = MenuItem::create();
            it->setContentSize(c.sizes[i]);
            it->setScaleX(c.scales[i]);
            it->setScaleY(c.scales[i]);
            // An off-centre start, so the checks below prove that aligning sets both coordinates
            // and puts the cross axis back to 0.
            it->setPosition(77, 77);
            m->addItem(it);
            items.push_back(it);
        }
        if (c.column)
            m->alignItemsVerticallyWithPadding(c.spacing);
        else
            m->alignItemsHorizontallyWithPadding(c.spacing);
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_FLOAT_EQ(c.column ? items[i]->position().y : items[i]->position().x, c.expected[i]);
            EXPECT_FLOAT_EQ(c.column ? items[i]->position().x : items[i]->position().y, 0);
        }
    }
}

TEST_F(MenuTest, FactoriesPlaceTheMenuAtTheWindowCentreAndSkipWhatIsNotAnItem) {
    EXPECT_EQ(w.menu->position(), Vec2(160, 240));
    // With the anchor ignored, the menu's own origin lies at the window centre, which is why items
    // aligned around 0 appear centred.
    EXPECT_TRUE(w.menu->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(w.menu->contentSize(), Size(320, 480));
    // Measured from the item's anchor, so this is the centre of the middle item, not its corner.
    EXPECT_EQ(w.items[1]->convertToWorldSpaceAR({0, 0}), Vec2(160, 240));
    EXPECT_STREQ(w.menu->typeName(), "menu");

    MenuItem* x = MenuItem::create();
    // The null entry is dropped, and a null array just below gives an empty menu.
    EXPECT_EQ(Menu::create({x, nullptr})->children().size(), 1u);
    EXPECT_EQ(Menu::createWithArray(nullptr)->children().size(), 0u);
    Array* mixed = Array::create();
    mixed->addObject(MenuItem::create());
    // A plain node is skipped with a log message, which the capture started before the call picks
    // up.
    mixed->addObject(Node::create());
    LogCapture cap;
    EXPECT_EQ(Menu::createWithArray(mixed)->children().size(), 1u);
    EXPECT_TRUE(cap.contains("not a menu item"));
}

// --------------------------------------------------------------- picture items

struct PictureCase {
    const char* name;
    // The two "has" flags decide which optional pictures are handed to the factory; a missing one
    // makes the item fall back to the normal picture.
    bool enabled, selected, hasSelected, hasDisabled;
    const char* shown;
};

TEST_F(MenuTest, APictureItemShowsThePictureOfItsState) {
    const PictureCase cases[] = {
        {"at rest", true, false, true, true, "normal"},
        {"pressed", true, true, true, true, "selected"},
        {"pressed without a pressed picture", true, true, false, false, "normal"},
        {"disabled", false, false, true, true, "disabled"},
        {"disabled without a disabled picture", false, false, true, false, "normal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Names each picture after its state so the visible one can be read back. The other two
        // are 10 x 10, so the size check proves that the normal picture alone sets the item's
        // size.
        auto picture = [](const char* name, Size s) {
            Node* n = Node::create();
            n->setName(name);
            n->setContentSize(s);
            return n;
        };
        MenuItemSprite* item = MenuItemSprite::create(
            picture("normal", {60, 30}), c.hasSelected ? picture("selected", {10, 10}) : nullptr,
            c.hasDisabled ? picture("disabled", {10, 10}) : nullptr);
        item->setEnabled(c.enabled);
        if (c.selected) item->selected();
        // Joins the names of all visible children, so two pictures shown at once would read
        // "normalselected" and fail.
        std::string shown;
        for (Node* n : item->children())
            if (n->isVisible()) shown += n->name();
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(item->contentSize(), Size(60, 30));
    }
}

TEST_F(MenuTest, OpacityAndColourReachEveryPictureAndReplacingAPictureKeepsThem) {
    Node* normal = Node::create();
    normal->setContentSize({40, 20});
    Node* pressed = Node::create();
    MenuItemSprite* item = MenuItemSprite::create(normal, pressed);
    w.menu->addItem(item);
    w.menu->setOpacity(0);
    w.menu->setColor({1, 2, 3});
    // Covers each level below the menu: the item, both its pictures and a row item that was there
    // from the start.
    for (Node* n : {static_cast<Node*>(item), normal, pressed, static_cast<Node*>(w.items[0])}) {
        EXPECT_EQ(n->opacity(), 0);
        EXPECT_EQ(n->color(), (Color3B{1, 2, 3}));
    }
    Node* bigger = Node::create();
    bigger->setContentSize({80, 50});
    item->setNormalImage(bigger);
    EXPECT_EQ(item->normalImage(), bigger);
    // The new picture was made after the menu's opacity was set, so it can only have got 0 from
    // the item that took it in.
    EXPECT_EQ(bigger->opacity(), 0);
    EXPECT_EQ(item->contentSize(), Size(80, 50));
    EXPECT_EQ(item->children().size(), 2u);  // the old normal picture is gone
    EXPECT_EQ(normal->parent(), nullptr);
}

TEST_F(MenuTest, AnImageItemIsMadeFromPictureFilesAndAMissingOneIsLoggedNotFatal) {
    // The process id keeps test runs going on at the same time from writing into each other's
    // files.
    const std::string dir = ::testing::TempDir() + "menu_item_image_test_" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(dir);
    // Writes a one-colour PNG with 4 bytes per pixel, hence the row length of width * 4, and
    // returns its full path for the item to load.
    auto picture = [&](const std::string& name, int width, int height) {
        std::vector<uint32_t> pixels(static_cast<size_t>(width * height), 0xff336699u);
        std::string error;
        EXPECT_TRUE(writePng(dir + name, pixels.data(), width, height, width * 4, error)) << error;
        return dir + name;
    };
    const std::string normal = picture("btn.png", 60, 30);
    const std::string pressed = picture("btn_on.png", 20, 20);
    const std::string wider = picture("btn_wide.png", 90, 30);
    LogCapture cap;
    MenuItemImage* item = MenuItemImage::create(normal, pressed, dir + "no_such_picture.png",
                                                [this](MenuItem*) { w.fired += "image"; });
    EXPECT_TRUE(cap.contains("no_such_picture.png"));
    // Asserts rather than expects, because the pictures are dereferenced further down.
    ASSERT_NE(item->normalImage(), nullptr);
    ASSERT_NE(item->disabledImage(), nullptr);  // the placeholder shows instead
    EXPECT_EQ(static_cast<Sprite*>(item->selectedImage())->pictureName(), pressed);
    EXPECT_EQ(item->contentSize(), Size(60, 30));
    EXPECT_STREQ(item->typeName(), "menu_item_image");

    // Above the row: centred on the window at y 340.
    item->setPosition(0, 100);
    w.menu->addItem(item);
    // x 185 is 25 from the centre, inside the normal picture's half width of 30 but beyond the
    // pressed picture's 10. The release at the same point therefore fires only if the touch area
    // stays that of the normal picture.
    touch(B, 185, 340);  // 60 wide centred on x 160: 130..190
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(item->selectedImage()->isVisible());
    EXPECT_FALSE(item->normalImage()->isVisible());
    touch(E, 185, 340);
    EXPECT_EQ(w.fired, "image");

    item->setNormalImageFile(wider);
    // The item takes the size of the new normal picture, so its touch area grows with it.
    EXPECT_EQ(item->contentSize(), Size(90, 30));
    item->setDisabledImageFile("");
    EXPECT_EQ(item->disabledImage(), nullptr);
}

}  // namespace
}  // namespace tw::test
