/*
 * Checks the scrolling menu, which has to tell a tap from a drag, and the scroll layer that holds
 * such a menu and moves it as a strip. Scripts of single-finger steps go through the dispatcher;
 * the tests then step frames and compare the strip's position, the tags fired and the taps
 * reported. Two things happen on a release: the menu decides whether an item fires, and the layer
 * decides whether the strip snaps, coasts or stays. The tap listener is shared by all scrolling
 * menus, so the fixture swaps it in and puts the old one back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KitFixture.h"
#include "kit/ui/XTLayer.h"
#include "kit/ui/ZorButtonImage.h"
#include "kit/ui/ZorScrollview.h"

namespace {

using tw::TouchPhase;

// Sits under the menus and counts the touches that reach it; a count of zero shows that a menu
// swallowed them.
class Screen : public XTLayer {
public:
    static Screen* create() {
        auto* s = new Screen();
        s->autorelease();
        return s;
    }
    void xtTouchesBegan(tw::Point) override { ++heard; }
    void pressed(tw::Node* item) { fired.push_back(item->tag()); }
    int heard = 0;
    std::vector<int> fired;
};

// The kit tells its tap listener where a firing release happened; here it is this test.
tw::Point heardTap{-1, -1};
// A plain function, since it is installed through a static call and has no test object to write
// to; hence the global beside it.
void hearTap(tw::Point location) { heardTap = location; }

class KitScrollTest : public kit::test::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        screen = Screen::create();
        screen->setTouchEnabled(true);
        scene()->addChild(screen);
        // Read before the next line replaces it, so that TearDown can restore it. The listener is
        // static and would otherwise carry over into later tests.
        gameListener = ZorScrollingMenu::fetchTapListener();
        ZorScrollingMenu::applyTapListener(&hearTap);
        // No script touches x -1, so this value still standing means that nobody was told.
        heardTap = {-1, -1};
    }
    void TearDown() override {
        ZorScrollingMenu::applyTapListener(gameListener);
        KitTest::TearDown();
    }
    ZorScrollingMenu::TapListener gameListener = nullptr;
    ZorButtonImage* button(int tag) {
        ZorButtonImage* b = ZorButtonImage::imageAdd("LOCK.png", "LOCK.png", screen, &Screen::pressed);
        b->applyTag(tag);
        // Pictures are drawn for the design space.
        b->setScaleX(320.0f / 768);
        b->setScaleY(480.0f / 1024);
        return b;
    }
    // A script of one finger: d = down, m = move, u = up.
    struct Step {
        char op;
        float x, y;
    };
    // Steps run back to back with no frame between them, so the strip's actions make no progress
    // until a test calls frames.
    void play(const std::vector<Step>& steps) {
        for (const Step& s : steps)
            touch(s.op == 'd' ? TouchPhase::Began : s.op == 'm' ? TouchPhase::Moved : TouchPhase::Ended, s.x, s.y);
    }
    Screen* screen = nullptr;
};

// ------------------------------------------------------------------ scrolling menu

TEST_F(KitScrollTest, ScrollingMenuFiresOnlyWhenTheFingerStayedNearItsStart) {
    // Firing and reporting are separate results: the last case fires its item without telling the
    // listener.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool fires;
        bool records;  // the tap listener hears the release point
    };
    // The item covers x 145.4..174.6, y 221.25..258.75 (the menu sits at the window centre).
    const Case cases[] = {
        {"a still tap fires", {{'d', 160, 240}, {'u', 160, 240}}, true, true},
        {"dragged 20 right and released there: no", {{'d', 150, 240}, {'m', 160, 240}, {'m', 170, 240}, {'u', 170, 240}},
         false, false},
        {"ended 10 right of its start: fires", {{'d', 150, 240}, {'m', 165, 240}, {'u', 160, 230}}, true, true},
        {"dragged 20 left: no", {{'d', 170, 240}, {'m', 150, 240}, {'u', 150, 240}}, false, false},
        {"ended 10 left: fires", {{'d', 170, 240}, {'m', 155, 240}, {'u', 160, 250}}, true, true},
        {"its only move at the start x fires, nobody told",
         {{'d', 160, 240}, {'m', 160, 250}, {'u', 172, 250}}, true, false},
    };
    // One menu serves all the cases, so each must leave it Waiting again, ready to claim the next
    // touch.
    ZorScrollingMenu* menu = ZorScrollingMenu::create(button(1), nullptr);
    screen->addChild(menu);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screen->fired.clear();
        heardTap = {-1, -1};
        play(c.steps);
        EXPECT_EQ(screen->fired.size(), c.fires ? 1u : 0u);
        const Step& last = c.steps.back();
        if (c.records) {
            EXPECT_EQ(heardTap.x, last.x);
            EXPECT_EQ(heardTap.y, last.y);
        } else {
            EXPECT_EQ(heardTap.x, -1);
        }
        EXPECT_EQ(menu->state(), tw::MenuState::Waiting);
    }
    // It swallows what it claims...
    EXPECT_EQ(screen->heard, 0);
    // ...and claims nothing outside its items.
    screen->fired.clear();
    play({{'d', 20, 20}, {'u', 20, 20}});
    EXPECT_EQ(screen->heard, 1);
    EXPECT_TRUE(screen->fired.empty());
}

TEST_F(KitScrollTest, ScrollingMenuReportsOutOfStateCalls) {
    // A null array gives an empty menu, which is enough here because the handlers are called
    // directly.
    ZorScrollingMenu* menu = ZorScrollingMenu::createWithArray(nullptr);
    tw::LogCapture log;
    tw::Touch* t = tw::Touch::create(1, {42, 0}, {0, 0});
    menu->touchMoved(t, nullptr);
    menu->touchEnded(t, nullptr);
    menu->touchCancelled(t, nullptr);
    EXPECT_EQ(log.count("Classes/ZorScrollview"), 3u);
    EXPECT_TRUE(log.contains("[Menu ccTouchCancelled] -- invalid state"));
    // The touch's x is stored even though the state is wrong and the call is reported.
    EXPECT_EQ(menu->lastMoveX, 42);
    EXPECT_EQ(menu->endX, 42);
}

// -------------------------------------------------------------------- scroll layer

// Twelve items of 70 x 80 at the design scale (29.17 x 37.5 points), 10 apart, from
// (20, 100): half the strip is 235 points, so it rests at x 255 and ends at x 85.
class KitStripTest : public KitScrollTest {
protected:
    void SetUp() override {
        KitScrollTest::SetUp();
        tw::Array* items = tw::Array::create();
        for (int i = 0; i < 12; ++i) items->addObject(button(i));
        // Arguments are the items, the gap between them, the place where the strip starts, and the
        // direction.
        strip = ZorScroll::create(items, 10, {20, 100}, SlideHorizontal);
        screen->addChild(strip);
    }
    // Scrolling moves the menu inside the layer, so the menu's x is the strip's position.
    float x() const { return strip->menu->position().x; }
    ZorScroll* strip = nullptr;
    // The menu's position is the middle of the strip: 20 + 235 = 255 puts its left end at 20, and
    // 320 - 235 = 85 puts its right end at the window's right edge.
    static constexpr float kStart = 255, kEnd = 85;
};

TEST_F(KitStripTest, BuildsAHorizontalStrip) {
    EXPECT_FLOAT_EQ(strip->itemWidth, 70 * 320.0f / 768);
    EXPECT_FLOAT_EQ(strip->itemHeight, 37.5f);
    EXPECT_EQ(strip->fetchCount(), 12);
    // Twelve cells of 29.17 + 10 make 470, and half of that is 235.
    EXPECT_FLOAT_EQ(strip->halfLengthX, 235);
    EXPECT_FLOAT_EQ(x(), kStart);
    EXPECT_EQ(strip->menu->parent(), strip);
    EXPECT_EQ(strip->menu->children().size(), 12u);
    // Every item gets its lock when the strip is built; locking only shows it. The last one is
    // looked at here.
    ASSERT_NE(strip->locks[11], nullptr);
    EXPECT_EQ(strip->locks[11]->parent(), strip->menu->children()[11]);
    EXPECT_EQ(strip->locks[11]->zOrder(), 10);
    EXPECT_FALSE(strip->locks[11]->isVisible());
    // The middle of the 70 x 80 item in its own unscaled units, because the lock is the item's
    // child and shrinks with it.
    EXPECT_EQ(strip->locks[11]->position(), (tw::Point{35, 40}));
}

TEST_F(KitStripTest, DragsCoastsAndSnaps) {
    struct Case {
        const char* name;
        float from;  // strip x before the touch
        std::vector<Step> steps;
        float settled;          // strip x once everything has run
        int framesToSettle;     // 0.1 s snaps take 6, 0.2 s coasts 12
        bool overshoots;        // passes its target on the way (back-out)
    };
    // The last step before the release decides: 5 does nothing, 20 coasts three times as far
    // again, and 40 runs to the end of the strip. Past either end the strip snaps back whatever
    // the step. In the last case the move to 70, 130 is ignored, so the next step counts from 90:
    // 150 - 10 = 140, then 85 - 90 = -5 gives 135.
    const Case cases[] = {
        {"at rest a release runs a move to where it is", kStart, {{'d', 200, 100}, {'u', 200, 100}}, kStart, 6, false},
        {"a last step of 20 left coasts 60 further", kStart,
         {{'d', 200, 100}, {'m', 180, 100}, {'m', 160, 100}, {'u', 160, 100}}, kStart - 40 - 60, 12, true},
        {"a last step of 20 right coasts 60 back", 150,
         {{'d', 100, 100}, {'m', 120, 100}, {'u', 120, 100}}, 150 + 20 + 60, 12, true},
        {"a last step of 40 left goes to the end", kStart,
         {{'d', 200, 100}, {'m', 170, 100}, {'m', 130, 100}, {'u', 130, 100}}, kEnd, 6, false},
        {"a last step of 40 right goes to the start", 150,
         {{'d', 100, 100}, {'m', 140, 100}, {'u', 140, 100}}, kStart, 6, false},
        {"pulled past the start it snaps back", kStart, {{'d', 100, 100}, {'m', 130, 100}, {'u', 130, 100}}, kStart, 6,
         false},
        {"pushed past the end it snaps to the end", 100, {{'d', 100, 100}, {'m', 70, 100}, {'u', 70, 100}}, kEnd, 6,
         false},
        {"a slow last step does not coast", 150, {{'d', 100, 100}, {'m', 95, 100}, {'u', 95, 100}}, 145, 0, false},
        {"released outside the wider band: no coast", 150,
         {{'d', 100, 100}, {'m', 80, 100}, {'u', 80, 140}}, 130, 0, false},
        {"began outside the band: never moves", 150,
         {{'d', 100, 120}, {'m', 80, 100}, {'m', 60, 100}, {'u', 60, 100}}, 150, 0, false},
        {"leaving the band holds the strip and the last accepted point", 150,
         {{'d', 100, 100}, {'m', 90, 100}, {'m', 70, 130}, {'m', 85, 100}, {'u', 85, 100}}, 135, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An action left from the previous case would pull the strip away from its new starting
        // place.
        strip->menu->stopAllActions();
        strip->menu->setPositionX(c.from);
        play(c.steps);
        // Taken before any frame runs, so it is where the finger left the strip and tells which
        // way the strip must travel.
        const float released = x();
        float lowest = x(), highest = x();
        // Sampled after each frame, since an overshoot is over by the time the strip settles. With
        // 0 frames the strip must already be in place.
        for (int i = 0; i < c.framesToSettle; ++i) {
            frames(1);
            lowest = std::min(lowest, x());
            highest = std::max(highest, x());
        }
        EXPECT_NEAR(x(), c.settled, 1e-3);
        // Moving down in x, an overshoot shows as a lowest point under the target; moving up, as a
        // highest point over it. The half point of slack keeps rounding from counting as one.
        const bool passed = released > c.settled ? lowest < c.settled - 0.5f : highest > c.settled + 0.5f;
        EXPECT_EQ(c.overshoots, passed);
        EXPECT_EQ(strip->menu->numberOfRunningActions(), 0u);
        // The release has to clear the drag state, or the next touch would start from the old
        // step.
        EXPECT_EQ(strip->delta, (tw::Point{0, 0}));
        EXPECT_FALSE(strip->inBand);
    }
}

TEST_F(KitStripTest, SwitchesForTouchesAndScrolling) {
    // Items off: no dragging, no firing, but a release still snaps.
    strip->touchOff(true);
    // 300 lies past the start at 255, so a release has something to snap back from.
    strip->menu->setPositionX(300);
    play({{'d', 200, 100}, {'m', 150, 100}, {'u', 150, 100}});
    EXPECT_FLOAT_EQ(x(), 300);
    frames(6);
    EXPECT_FLOAT_EQ(x(), kStart);
    play({{'d', 200, 100}, {'u', 200, 100}});
    frames(6);
    EXPECT_TRUE(screen->fired.empty());
    strip->touchOff(false);

    // Scrolling off: the strip stays put, the items still fire.
    strip->offScrolling(true);
    strip->menu->setPositionX(300);
    // A drag of 30 that moves nothing; the single firing counted below comes from the tap after
    // it, so this drag fired no item.
    play({{'d', 200, 100}, {'m', 170, 100}, {'u', 170, 100}});
    frames(6);
    EXPECT_FLOAT_EQ(x(), 300);
    play({{'d', 200, 100}, {'u', 200, 100}});
    EXPECT_EQ(screen->fired.size(), 1u);
    strip->offScrolling(false);

    // Hidden: the items are gone, the layer still snaps the strip on release.
    strip->applyHidden(true);
    EXPECT_FALSE(strip->menu->isVisible());
    screen->fired.clear();
    play({{'d', 200, 100}, {'u', 200, 100}});
    frames(6);
    EXPECT_FLOAT_EQ(x(), kStart);
    EXPECT_TRUE(screen->fired.empty());

    // Reset in a thousandth of a second (one frame).
    strip->menu->setPositionX(120);
    strip->resetPosition();
    frames(1);
    EXPECT_FLOAT_EQ(x(), kStart);
    // A page here is the whole strip: next runs to its end and previous to its start.
    strip->moveToNextPage();
    frames(6);
    EXPECT_FLOAT_EQ(x(), kEnd);
    strip->moveToPreviousPage();
    frames(6);
    EXPECT_FLOAT_EQ(x(), kStart);
}

TEST_F(KitStripTest, LocksCoverItemsCountedFromOne) {
    // Lists the visible locks by index from zero, while addLock counts items from one.
    auto shown = [&] {
        std::vector<int> on;
        for (int i = 0; i < strip->fetchCount(); ++i)
            if (strip->locks[static_cast<size_t>(i)]->isVisible()) on.push_back(i);
        return on;
    };
    // Both ends are included: items 2 and 3 are indices 1 and 2.
    strip->addLock(2, 3);
    EXPECT_EQ(shown(), (std::vector<int>{1, 2}));
    // removeLock takes an index from zero, unlike addLock, so this clears index 1 and leaves 2.
    strip->removeLock(1);
    EXPECT_EQ(shown(), (std::vector<int>{2}));

    tw::LogCapture log;
    strip->addLock(0, 14);  // both ends broken: two reports, the strip's part is locked
    EXPECT_EQ(log.count("Invalid Number - Please enter valid range"), 2u);
    EXPECT_EQ(shown().size(), 12u);
    // An index past the twelve items is reported too and changes no lock.
    strip->removeLock(40);
    EXPECT_EQ(log.count("Invalid Number - Please enter valid range"), 3u);
    strip->removeLocks();
    EXPECT_TRUE(shown().empty());

    // A lock does not block its item.
    strip->addLock(1, 12);
    strip->menu->setPositionX(kStart);
    // The first item's centre: the strip's left end at 20 plus half a cell, 39.17 / 2 = 19.58.
    play({{'d', 39.6f, 100}, {'u', 39.6f, 100}});
    EXPECT_EQ(screen->fired, (std::vector<int>{0}));
}

TEST_F(KitScrollTest, VerticalAndUnknownDirections) {
    // An array from plain create would not last through the frames stepped before its second use;
    // this one is the test's to release at the end.
    tw::Array* items = tw::Array::createOwned();  // reused after several frames
    for (int i = 0; i < 20; ++i) items->addObject(button(i));
    ZorScroll* column = ZorScroll::create(items, 4, {50, 0}, SlideVertical);
    screen->addChild(column);
    const float half = (20 * 37.5f + 20 * 4) / 2;  // 415: taller than the window
    EXPECT_FLOAT_EQ(column->halfLengthY, half);
    // 480 - 415 = 65 is the start of a column. It scrolls upward until its middle is at 415, where
    // its lower end meets the window's bottom edge.
    EXPECT_EQ(column->menu->position(), (tw::Point{50, 480 - half}));  // top at the window top
    // A flick up by 20 inside the band coasts 60 further up.
    column->menu->setPositionY(200);
    play({{'d', 50, 200}, {'m', 50, 220}, {'u', 50, 220}});
    frames(12);
    EXPECT_FLOAT_EQ(column->menu->position().y, 220 + 60);
    // Pushed past its end it snaps there.
    column->menu->setPositionY(430);
    // A tap without any move is enough, because the release checks the ends: 430 is past 415, so
    // it returns there in 0.1 s.
    play({{'d', 50, 200}, {'u', 50, 200}});
    frames(6);
    EXPECT_FLOAT_EQ(column->menu->position().y, half);

    // An unknown direction still gives a layer, but one without a menu. Hiding, resetting and
    // touching it must all cope with the null menu.
    ZorScroll* odd = ZorScroll::create(items, 4, {50, 0}, static_cast<SlideDirection1>(7));
    ASSERT_NE(odd, nullptr);
    screen->addChild(odd);
    EXPECT_EQ(odd->menu, nullptr);
    odd->applyHidden(true);
    odd->resetPosition();
    play({{'d', 50, 200}, {'m', 50, 220}, {'u', 50, 220}});
    frames(2);
    items->release();
}

}  // namespace
