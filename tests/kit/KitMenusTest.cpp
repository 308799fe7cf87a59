/*
 * Checks the kit's buttons and its menu classes by building them over a touch-enabled layer,
 * sending one finger's touches through the engine's dispatcher, and comparing what fired with what
 * the layer beneath heard. Buttons made by the fixture's helper call Screen::pressed, which
 * records their tags in firing order. A menu that swallows a touch leaves the layer's own list
 * empty, while one that lets it go on leaves both began and ended there. Both lists grow until a
 * test clears them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KitFixture.h"
#include "kit/ui/XTLayer.h"
#include "kit/ui/ZorBeganMenu.h"
#include "kit/ui/ZorButton.h"
#include "kit/ui/ZorButtonImage.h"
#include "kit/ui/ZorMenuPanel.h"
#include "kit/ui/ZorMoveMenu.h"

namespace {

using tw::TouchPhase;

// The scene layer under the menus: it writes down what it hears, and what fired.
class Screen : public XTLayer {
public:
    // The autorelease pool takes over the reference from new, so a screen lasts only if a parent
    // takes it in; SetUp adds it to the scene at once.
    static Screen* create() {
        auto* s = new Screen();
        s->autorelease();
        return s;
    }
    void xtTouchesBegan(tw::Point) override { heard.push_back("began"); }
    void xtTouchesEnded(tw::Point) override { heard.push_back("ended"); }
    void pressed(tw::Node* item) { fired.push_back(item->tag()); }
    std::vector<std::string> heard;
    std::vector<int> fired;
};

class KitMenuTest : public kit::test::KitTest {
protected:
    void SetUp() override {
        // The base set-up goes first, because it sets the asset root from which the buttons'
        // pictures are loaded.
        KitTest::SetUp();
        screen = Screen::create();
        screen->setTouchEnabled(true);
        scene()->addChild(screen);
    }
    // A 70 x 80 button tagged `tag` at (x, y) in its menu.
    ZorButtonImage* button(int tag, float x = 0, float y = 0) {
        // The position is relative to the menu, so the default 0, 0 puts the button's centre on
        // the menu's own position.
        ZorButtonImage* b = ZorButtonImage::imageAdd("LOCK.png", "LOCK.png", screen, &Screen::pressed);
        b->applyTag(tag);
        b->applyPosition(x, y);
        return b;
    }
    // Not owned here: the scene keeps the layer alive.
    Screen* screen = nullptr;
};

TEST_F(KitMenuTest, ButtonImageCalls) {
    ZorButtonImage* b = button(1);
    EXPECT_TRUE(b->fetchHidden());  // visible reads true
    b->applyHidden(true);
    EXPECT_FALSE(b->fetchHidden());
    // Opacity keeps the low eight bits: 300 - 256 = 44.
    b->applyAlpha(300);
    EXPECT_EQ(b->opacity(), 44);
    EXPECT_EQ(b->normalImage()->opacity(), 44);  // passed on to the pictures
    // The fraction is dropped before the cut to eight bits, so 255.9 gives 255 and 256 gives 0;
    // the negative float gives 0 and does not wrap.
    b->applyColor(255.9f, 256, -3);
    EXPECT_EQ(b->color(), (tw::Color3B{255, 0, 0}));
    b->applyEnabled(false);
    EXPECT_FALSE(b->fetchEnable());
    // The setter inverts the flag and the getter does not, so true reads back as false.
    b->applyIgnoreAnchorePoint(true);
    EXPECT_FALSE(b->fetchIgnoreAnchorePoint());
    tw::Node* other = tw::Node::create();
    other->setPosition(3, 4);
    b->applyPosition(other);
    EXPECT_EQ(b->fetchPosition(), (tw::Point{3, 4}));
    // The button takes on the new picture's full size, unlike ZorImage::imageChange, which keeps
    // the old rectangle.
    b->changeNormalImage("Category1_Clip_Art_1.png");
    EXPECT_EQ(b->normalImage()->contentSize(), (tw::Size{150, 150}));

    // A third picture name is the disabled picture; with no target given there is no callback.
    ZorButtonImage* withDisabled = ZorButtonImage::imageAdd("LOCK.png", "LOCK.png", "Category1_Clip_Art_1.png");
    EXPECT_NE(withDisabled->disabledImage(), nullptr);
    EXPECT_FALSE(withDisabled->hasCallback());
    EXPECT_EQ(ZorButtonImage::imageAdd("LOCK.png", "LOCK.png")->disabledImage(), nullptr);
}

TEST_F(KitMenuTest, BtnAddHoldsTheFirstItemOnlyAndIgnoresTheRest) {
    struct Case {
        const char* name;
        ZorButton* menu;
        tw::Point at;
    };
    ZorButtonImage* a = button(1);
    ZorButtonImage* b = button(2);
    ZorButtonImage* c = button(3);
    ZorButtonImage* d = button(4);
    ZorButtonImage* e = button(5);
    // Forms without a position place the menu at the centre of the 320 x 480 window, which is 160,
    // 240. Each row has its own item because all five menus stay on the screen and a node has one
    // parent.
    const Case cases[] = {
        {"item, parent, x, y, more items, nullptr", ZorButton::btnAdd(a, screen, 40, 50, button(9), nullptr), {40, 50}},
        {"item, parent, float position", ZorButton::btnAdd(b, screen, 12.5f, 0.0f), {12.5f, 0}},
        {"item, parent", ZorButton::btnAdd(c, screen), {160, 240}},
        {"item, parent, nullptr", ZorButton::btnAdd(d, screen, nullptr), {160, 240}},
        {"parent first", ZorButton::btnAdd(screen, e, button(9), nullptr), {160, 240}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Taking in the trailing button(9) would make this 2.
        EXPECT_EQ(k.menu->children().size(), 1u);
        EXPECT_EQ(k.menu->parent(), screen);
        EXPECT_EQ(k.menu->fetchPosition(), k.at);
    }
    // The array form, by contrast, takes every item and leaves adding the menu to the caller.
    tw::Array* two = tw::Array::create();
    two->addObject(button(6));
    two->addObject(button(7));
    ZorButton* loose = ZorButton::btnAddWithArray(two);
    EXPECT_EQ(loose->children().size(), 2u);
    EXPECT_EQ(loose->parent(), nullptr);
}

TEST_F(KitMenuTest, EngineMenuSwallowsAndFiresOnRelease) {
    ZorButton* menu = ZorButton::btnAdd(button(1), screen, 100, 100, nullptr);
    menu->applyAlpha(0);  // invisible, still pressable
    touch(TouchPhase::Began, 100, 100);
    EXPECT_TRUE(screen->fired.empty());
    touch(TouchPhase::Ended, 100, 100);
    EXPECT_EQ(screen->fired, (std::vector<int>{1}));
    EXPECT_TRUE(screen->heard.empty());  // swallowed

    // Switched off, the menu claims nothing: fired stays at its one entry from the first tap and
    // the layer hears both phases.
    menu->applyTouchEnabled(false);
    EXPECT_FALSE(menu->fetchTouchEnable());
    touch(TouchPhase::Began, 100, 100);
    touch(TouchPhase::Ended, 100, 100);
    EXPECT_EQ(screen->fired.size(), 1u);
    EXPECT_EQ(screen->heard, (std::vector<std::string>{"began", "ended"}));
}

// The menus that let the touch go on, fed the same script.
TEST_F(KitMenuTest, PassThroughMenus) {
    struct Case {
        const char* name;
        // The lambdas capture nothing, so they convert to a plain function pointer; their stated
        // return type fits the different menu classes to this one signature.
        ZorButton* (*make)(Screen*, tw::MenuItem*, tw::MenuItem*);
        // Tags expected after the press and after the release of a tap on the first item; equal
        // lists mean that the release adds nothing.
        std::vector<int> firedAtDown, firedAtEnd;
    };
    const Case cases[] = {
        {"began menu fires on touch-down",
         [](Screen* s, tw::MenuItem* a, tw::MenuItem* b) -> ZorButton* {
             return ZorBeganMenu::btnAdd(s, 100, 100, a, b, nullptr);
         },
         {1}, {1}},
        {"move menu, item first",
         [](Screen* s, tw::MenuItem* a, tw::MenuItem* b) -> ZorButton* {
             return ZorMoveMenu::btnAdd(a, s, 100, 100, b, nullptr);
         },
         {1}, {1}},
        {"panel fires on release",
         [](Screen* s, tw::MenuItem* a, tw::MenuItem* b) -> ZorButton* {
             return ZorMenuPanel::btnAdd(s, 100, 100, a, b, nullptr);
         },
         {}, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screen->fired.clear();
        screen->heard.clear();
        // With the menu at 100, 100 the items are centred at x 100 and 200. Being 70 wide, they
        // cover 65 to 135 and 165 to 235, so a move to 200 changes items.
        ZorButton* menu = c.make(screen, button(1, 0, 0), button(2, 100, 0));
        EXPECT_EQ(menu->children().size(), 2u);
        touch(TouchPhase::Began, 100, 100);
        EXPECT_EQ(screen->fired, c.firedAtDown);
        touch(TouchPhase::Ended, 100, 100);
        EXPECT_EQ(screen->fired, c.firedAtEnd);
        EXPECT_EQ(screen->heard, (std::vector<std::string>{"began", "ended"}));  // not swallowed

        // Sliding onto the second item highlights it but never fires it on a touch-down
        // menu; a panel fires what the finger is lifted on.
        screen->fired.clear();
        touch(TouchPhase::Began, 100, 100);
        touch(TouchPhase::Moved, 200, 100);
        EXPECT_TRUE(menu->children()[1] == menu->selectedItem());
        touch(TouchPhase::Ended, 200, 100);
        // An empty firedAtDown marks the panel, which fires item 2 under the lifted finger; the
        // others fired item 1 on the press.
        EXPECT_EQ(screen->fired, c.firedAtDown.empty() ? std::vector<int>{2} : std::vector<int>{1});
        EXPECT_EQ(menu->state(), tw::MenuState::Waiting);

        // A touch outside every item is not claimed.
        screen->fired.clear();
        touch(TouchPhase::Began, 10, 400);
        EXPECT_EQ(menu->state(), tw::MenuState::Waiting);
        touch(TouchPhase::Ended, 10, 400);
        EXPECT_TRUE(screen->fired.empty());
        // These menus let touches through, so one left on the screen would fire along with the
        // next case's menu at the same spot.
        menu->removeFromParent();
    }
}

TEST_F(KitMenuTest, TouchDownMenusReportOutOfStateCalls) {
    struct Case {
        ZorButton* menu;
        const char* source;
    };
    // The handlers are called directly, so the menus need no parent. No touch has begun, so each
    // menu is still Waiting, the state these calls are reported in.
    const Case cases[] = {{ZorBeganMenu::create(button(1)), "Classes/ZorBeganMenu"},
                          {ZorMoveMenu::create(button(1), nullptr), "Classes/ZorMoveMenu"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // A new capture for each menu keeps the count of three to that menu's own reports.
        tw::LogCapture log;
        tw::Touch* t = tw::Touch::create(1, {0, 0}, {0, 0});
        c.menu->touchMoved(t, nullptr);
        c.menu->touchEnded(t, nullptr);
        c.menu->touchCancelled(t, nullptr);
        EXPECT_TRUE(log.contains("[Menu ccTouchMoved] -- invalid state"));
        EXPECT_TRUE(log.contains("[Menu ccTouchEnded] -- invalid state"));
        EXPECT_TRUE(log.contains("[Menu ccTouchCancelled] -- invalid state"));
        EXPECT_EQ(log.count(c.source), 3u);
        EXPECT_EQ(c.menu->state(), tw::MenuState::Waiting);
    }
}

TEST_F(KitMenuTest, FactoriesStopAtTheFirstNull) {
    EXPECT_EQ(ZorBeganMenu::create()->children().size(), 0u);
    // The null ends the list, so button(3) is left out.
    EXPECT_EQ(ZorBeganMenu::create(button(1), button(2), nullptr, button(3))->children().size(), 2u);
    EXPECT_EQ(ZorMoveMenu::createWithItems(button(1), {button(2), button(3)})->children().size(), 3u);
    EXPECT_EQ(ZorMenuPanel::createWithArray(nullptr)->children().size(), 0u);
    EXPECT_EQ(ZorMenuPanel::create(button(1))->children().size(), 1u);
}

TEST_F(KitMenuTest, RowsAndColumnsAreCentred) {
    ZorButton* row = ZorButton::btnAdd(screen, button(1));
    for (int i = 2; i <= 3; ++i) row->addObject(button(i));
    // Alignment goes by content size. Three widths of 100 and two gaps of 10 make 320, from -160
    // to 160, so the first centre is -160 + 50 = -110.
    for (tw::Node* c : row->children()) c->setContentSize({100, 80});
    row->alignItemsHorizontallyWithPadding(10);
    std::vector<float> xs;
    for (tw::Node* c : row->children()) xs.push_back(c->position().x);
    EXPECT_EQ(xs, (std::vector<float>{-110, 0, 110}));

    ZorButton* column = ZorButton::btnAdd(screen, button(1));
    column->addObject(button(2));
    for (tw::Node* c : column->children()) c->setContentSize({70, 50});
    // No gap is added here: two heights of 50 span 50 to -50, with the first child on top.
    column->alignItemsVertically();
    EXPECT_EQ(column->children()[0]->position().y, 25);
    EXPECT_EQ(column->children()[1]->position().y, -25);
}

}  // namespace
