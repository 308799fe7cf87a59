#include <cmath>

#include "engine/render/RenderTestSupport.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/ProgressTimer.h"

namespace tw::test {
namespace {

float shownArea(ProgressTimer* p) {
    const auto& t = p->shownTriangles();
    float area = 0;
    for (size_t k = 0; k + 2 < t.size(); k += 3)
        area += std::fabs((t[k + 1].x - t[k].x) * (t[k + 2].y - t[k].y) - (t[k + 2].x - t[k].x) * (t[k + 1].y - t[k].y)) / 2;
    return area;
}

Rect boundsOf(ProgressTimer* p) {
    const auto& t = p->shownTriangles();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (Vec2 v : t) x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
    return t.empty() ? Rect{} : Rect{x0, y0, x1 - x0, y1 - y0};
}

class ProgressTimerTest : public RenderTest {
protected:
    ProgressTimer* timer() {
        Sprite* s = Sprite::createWithTexture(Texture::createFromImage(makeImage(100, 50, [](int, int) {
            return argb(255, 255, 255, 255);
        })));
        return ProgressTimer::create(s);
    }
};

TEST_F(ProgressTimerTest, BarsGrowFromTheirMidpointAlongTheirRate) {
    struct Case {
        Vec2 midpoint, rate;
        float percentage;
        bool reverse;
        Rect shown;
    };
    const Case cases[] = {
        {{0, 0.5f}, {1, 0}, 30, false, {0, 0, 30, 50}},      // from the left edge, x only
        {{1, 0.5f}, {1, 0}, 30, false, {70, 0, 30, 50}},     // from the right edge
        {{0, 0.5f}, {1, 0}, 30, true, {70, 0, 30, 50}},      // reversed: the other edge
        {{0.5f, 0.5f}, {1, 1}, 50, false, {25, 12.5f, 50, 25}},  // from the centre, both axes
        {{0.5f, 0}, {0, 1}, 40, false, {0, 0, 100, 20}},     // from the bottom, y only
        {{0, 0}, {1, 1}, 0, false, {}},                       // nothing at 0 %
        {{0.3f, 0.3f}, {1, 1}, 100, false, {0, 0, 100, 50}},  // whole at 100 %
    };
    for (const Case& c : cases) {
        ProgressTimer* p = timer();
        p->setType(ProgressType::Bar);
        p->setMidpoint(c.midpoint);
        p->setBarChangeRate(c.rate);
        p->setReverseDirection(c.reverse);
        p->setPercentage(c.percentage);
        const Rect r = boundsOf(p);
        EXPECT_NEAR(r.origin.x, c.shown.origin.x, 1e-3) << c.percentage;
        EXPECT_NEAR(r.origin.y, c.shown.origin.y, 1e-3) << c.percentage;
        EXPECT_NEAR(r.size.width, c.shown.size.width, 1e-3) << c.percentage;
        EXPECT_NEAR(r.size.height, c.shown.size.height, 1e-3) << c.percentage;
    }
}

// A sweep covers its share of the picture only when its centre is the middle of a square;
// here the share of the angle is checked through the shown area of a square picture and
// the side the hand has covered.
TEST_F(ProgressTimerTest, RadialSweepsCoverTheirShareOfTheTurn) {
    Sprite* s = Sprite::createWithTexture(Texture::createFromImage(makeImage(80, 80, [](int, int) {
        return argb(255, 255, 255, 255);
    })));
    for (bool reverse : {false, true})
        for (float pc : {0.0f, 12.5f, 25.0f, 40.0f, 50.0f, 62.5f, 75.0f, 99.0f, 100.0f}) {
            ProgressTimer* p = ProgressTimer::create(s);
            p->setReverseDirection(reverse);
            p->setPercentage(pc);
            // The square's area swept by an angle: for multiples of an eighth, exact.
            if (std::fmod(pc, 12.5f) == 0) {
                EXPECT_NEAR(shownArea(p), 6400 * pc / 100, 1e-2) << pc << reverse;
            }
            if (pc == 25.0f) {
                const Rect r = boundsOf(p);
                EXPECT_NEAR(r.origin.x, reverse ? 0 : 40, 1e-3) << "a quarter is the " << (reverse ? "left" : "right");
                EXPECT_NEAR(r.origin.y, 40, 1e-3);
            }
        }
}

TEST_F(ProgressTimerTest, PercentageAndMidpointAreClamped) {
    ProgressTimer* p = timer();
    p->setPercentage(150);
    EXPECT_FLOAT_EQ(p->percentage(), 100);
    p->setPercentage(-3);
    EXPECT_FLOAT_EQ(p->percentage(), 0);
    p->setMidpoint({2, -1});
    EXPECT_EQ(p->midpoint(), (Vec2{1, 0}));
    EXPECT_TRUE(ProgressTimer::create(nullptr)->shownTriangles().empty());
}

}  // namespace
}  // namespace tw::test
