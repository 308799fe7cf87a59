/*
 * Checks reference counting, geometry and logging from the engine's base. Objects that count their
 * own deaths show which release was the last one, transforms are compared with points worked out
 * by hand, and log lines are captured to be read back.
 */
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

namespace tw::test {
namespace {

// The counter belongs to the test, so it can still be read once the object is gone.
struct Tracked : Ref {
    explicit Tracked(int* deaths) : deaths_(deaths) {}
    ~Tracked() override { ++*deaths_; }
    int* deaths_;
};

TEST(RefTest, AutoreleasedObjectsLiveUntilThePoolDrains) {
    int deaths = 0;
    auto* a = new Tracked(&deaths);
    a->autorelease();
    auto* b = new Tracked(&deaths);
    b->autorelease();
    b->retain();  // someone keeps b
    EXPECT_EQ(deaths, 0);
    // The drain gives up one reference per object: a goes from 1 to 0 and dies, b goes from 2 to 1
    // and stays.
    AutoreleasePool::instance().drain();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(b->referenceCount(), 1u);
    b->release();
    EXPECT_EQ(deaths, 2);
}

TEST(RefTest, ObjectsAutoreleasedByDestructorsDuringADrainAreReleasedToo) {
    int deaths = 0;
    struct Chain : Ref {
        Chain(int* d, Ref* n) : d_(d), next_(n) {}
        ~Chain() override {
            ++*d_;
            if (next_) next_->autorelease();
        }
        int* d_;
        Ref* next_;
    };
    auto* tail = new Tracked(&deaths);
    (new Chain(&deaths, tail))->autorelease();
    // The tail enters the pool only while the drain is destroying the chain. A drain that handled
    // just the objects present at its start would leave deaths at 1.
    AutoreleasePool::instance().drain();
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(AutoreleasePool::instance().size(), 0u);
}

TEST(RefPtrTest, AdoptTakesTheCreationReferenceRetainTakesItsOwn) {
    int deaths = 0;
    {
        auto p = RefPtr<Tracked>::adopt(new Tracked(&deaths));
        EXPECT_EQ(p->referenceCount(), 1u);
        auto q = p;
        EXPECT_EQ(p->referenceCount(), 2u);
        auto* raw = new Tracked(&deaths);
        {
            auto r = RefPtr<Tracked>::retain(raw);
            EXPECT_EQ(raw->referenceCount(), 2u);
        }
        EXPECT_EQ(raw->referenceCount(), 1u);
        raw->release();
    }
    // Two objects were made: the one p and q shared, and raw.
    EXPECT_EQ(deaths, 2);
}

TEST(GeometryTest, AffineTransformsComposeAndInvert) {
    // The scaling applies first: (1, 1) becomes (2, 3), then (12, 23). The other order would give
    // (22, 63).
    auto t = AffineTransform::translation(10, 20).after(AffineTransform::scaling(2, 3));
    EXPECT_EQ(t.apply({1, 1}), Vec2(12, 23));
    auto back = t.inverted().apply({12, 23});
    EXPECT_FLOAT_EQ(back.x, 1);
    EXPECT_FLOAT_EQ(back.y, 1);
    Rect r = t.applyRect({0, 0, 5, 5});
    EXPECT_EQ(r, Rect(10, 20, 10, 15));
    EXPECT_TRUE(Rect(0, 0, 10, 10).containsPoint({10, 10}));  // edges count
    EXPECT_FALSE(Rect(0, 0, 10, 10).containsPoint({10.01f, 5}));
}

TEST(LogTest, AssertReportLogsTheMessageThenAnErrorLineAndCarriesOn) {
    LogCapture capture;
    // Turns off only the echo; the capture must still receive both lines.
    setLogEcho(false);
    bool carriedOn = false;
    assertReport("Invalid spriteFrameName: x.png", "Classes/ZorImage", "imageAddWithSpriteFrameName", 42);
    carriedOn = true;
    setLogEcho(true);
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0], std::string(kAssertPrefix) + "Invalid spriteFrameName: x.png");
    EXPECT_NE(capture.lines()[1].find("Classes/ZorImage"), std::string::npos);
    EXPECT_NE(capture.lines()[1].find("imageAddWithSpriteFrameName"), std::string::npos);
    EXPECT_NE(capture.lines()[1].find("42"), std::string::npos);
    EXPECT_TRUE(carriedOn);
}

}  // namespace
}  // namespace tw::test
