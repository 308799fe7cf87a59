/*
 * Checks grid effects from two sides. Drawn tests run an effect on a patterned sprite and compare
 * sampled pixels taken before, during and after it, so they cover the whole path from action to
 * screen, including the removal of the grid when the effect ends or is stopped. The seed test
 * leaves out drawing and time: it prepares effects on a mesh of its own, reads their tile order
 * and applies chosen progress values directly.
 */
#include <functional>
#include <set>

#include "engine/actions/grid/GridEffects.h"
#include "engine/actions/grid/TileEffects.h"
#include "engine/render/RenderTestSupport.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"

namespace tw::test {
namespace {

class GridEffectTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        useUnitStorage();
        // A patterned sprite in the middle of the window: any bend shows in its pixels.
        sprite_ = Sprite::createWithTexture(Texture::createFromImage(makeImage(200, 160, [](int x, int y) {
            // The colour depends on whether the sum of the 20-pixel column and row numbers is odd,
            // which makes a checkerboard; in a plain colour, tiles could trade places unseen.
            return ((x / 20 + y / 20) % 2) ? argb(255, 250, 200, 30) : argb(255, 20, 60, 200);
        })));
        sprite_->setPosition(160, 240);
        // The tilt gives the sprite a state other than the default, so a restore that merely reset
        // the node would be noticed.
        sprite_->setRotation(10);
        scene()->addChild(sprite_);
    }
    std::vector<uint32_t> snapshot() {
        draw();
        std::vector<uint32_t> px;
        // Every third pixel in both directions is enough to notice a change and leaves 320 * 214 =
        // 68480 samples instead of 614400.
        for (int y = 0; y < 960; y += 3)
            for (int x = 0; x < 640; x += 3) px.push_back(pixelOf(frame(), x, y));
        return px;
    }
    // This is a plain pointer; the sprite stays alive because it is a child of the scene.
    Sprite* sprite_ = nullptr;
};

// Each effect bends the sprite while it runs; when it is over the node is drawn exactly
// as before and is left as it was.
TEST_F(GridEffectTest, EveryEffectShowsWhileRunningAndRestoresTheNodeExactly) {
    const Vec2 c{100, 80};
    const std::vector<std::pair<const char*, std::function<GridAction*()>>> effects = {
        {"shaky", [] { return Shaky3D::create(0.5f, {10, 8}, 5, false); }},
        {"waves3d", [] { return Waves3D::create(0.5f, {10, 8}, 2, 30); }},
        {"flip_x", [] { return FlipX3D::create(0.5f); }},
        {"flip_y", [] { return FlipY3D::create(0.5f); }},
        {"ripple", [c] { return Ripple3D::create(0.5f, {16, 12}, c, 120, 2, 40); }},
        {"liquid", [] { return Liquid::create(0.5f, {10, 8}, 2, 12); }},
        {"waves", [] { return Waves::create(0.5f, {10, 8}, 2, 12, true, true); }},
        {"twirl", [c] { return Twirl::create(0.5f, {12, 12}, c, 1, 2); }},
        {"lens", [c] { return Lens3D::create(0.5f, {16, 12}, c, 70); }},
        {"shaky_tiles", [] { return ShakyTiles3D::create(0.5f, {10, 8}, 5, false); }},
        {"shattered", [] { return ShatteredTiles3D::create(0.5f, {10, 8}, 6, false); }},
        {"shuffle", [] { return ShuffleTiles::create(0.5f, {5, 4}, 3); }},
        {"fade_tr", [] { return FadeOutTRTiles::create(0.5f, {10, 8}); }},
        {"fade_bl", [] { return FadeOutBLTiles::create(0.5f, {10, 8}); }},
        {"fade_up", [] { return FadeOutUpTiles::create(0.5f, {10, 8}); }},
        {"fade_down", [] { return FadeOutDownTiles::create(0.5f, {10, 8}); }},
        {"turn_off", [] { return TurnOffTiles::create(0.5f, {10, 8}, 9); }},
        {"waves_tiles", [] { return WavesTiles3D::create(0.5f, {10, 8}, 2, 40); }},
        {"jump_tiles", [] { return JumpTiles3D::create(0.5f, {10, 8}, 2, 40); }},
        {"split_rows", [] { return SplitRows::create(0.5f, 5); }},
        {"split_cols", [] { return SplitCols::create(0.5f, 5); }},
    };
    // One reference picture serves all the effects in turn, so each effect also depends on the one
    // before it having put the sprite back.
    const std::vector<uint32_t> before = snapshot();
    for (const auto& [name, make] : effects) {
        SCOPED_TRACE(name);
        sprite_->runAction(make());
        // The effects last 30 frames, so this is about 0.43 of the way. Exactly half-way, a sine
        // of two full waves would be back at zero and might show nothing.
        frames(13);
        EXPECT_NE(sprite_->grid(), nullptr);
        EXPECT_NE(snapshot(), before) << "nothing showed of the effect";
        // 13 + 18 = 31 frames, one past the end.
        frames(18);
        EXPECT_EQ(sprite_->grid(), nullptr);
        EXPECT_EQ(sprite_->numberOfRunningActions(), 0u);
        EXPECT_EQ(sprite_->position(), (Vec2{160, 240}));
        EXPECT_FLOAT_EQ(sprite_->rotation(), 10);
        EXPECT_TRUE(snapshot() == before) << "the node was not restored";
    }
}

// A grid effect stopped early restores the node as well.
TEST_F(GridEffectTest, StoppingAnEffectRestoresTheNode) {
    const std::vector<uint32_t> before = snapshot();
    sprite_->runAction(Waves3D::create(2, {10, 8}, 2, 30));
    frames(10);
    sprite_->stopAllActions();
    EXPECT_EQ(sprite_->grid(), nullptr);
    EXPECT_TRUE(snapshot() == before);
}

// Random orders come from the seed: the same seed, the same order; every tile once.
TEST_F(GridEffectTest, ShuffleAndTurnOffOrdersFollowTheSeed) {
    GridMesh mesh(GridMesh::Kind::Tiles, {6, 4}, {120, 80});
    auto orderOf = [&](auto* effect) {
        effect->prepare(mesh);
        // The two effects expose their order under different names. Because the lambda is generic,
        // the branch not taken is never instantiated, so each type needs only its own accessor.
        // The order is read after prepare, which is given the mesh.
        if constexpr (std::is_same_v<decltype(effect), ShuffleTiles*>)
            return effect->destinations();
        else
            return effect->order();
    };
    const auto a = orderOf(ShuffleTiles::create(1, {6, 4}, 42)), b = orderOf(ShuffleTiles::create(1, {6, 4}, 42));
    const auto c = orderOf(ShuffleTiles::create(1, {6, 4}, 43));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // A set drops duplicates, so 24 entries mean that no tile of the 6 by 4 grid is named twice.
    EXPECT_EQ(std::set<int>(a.begin(), a.end()).size(), 24u);

    TurnOffTiles* off = TurnOffTiles::create(1, {6, 4}, 5);
    const auto order = orderOf(off);
    EXPECT_EQ(order, orderOf(TurnOffTiles::create(1, {6, 4}, 5)));
    EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), 24u);
    // At progress t exactly the first floor(24 t) tiles of the order are off.
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
        // Without the reset, tiles turned off for the previous t could still be off and hide a
        // mistake in this one.
        mesh.reset();
        off->apply(mesh, t);
        // The cast rounds down: the four values of t give 0, 6, 12 and 24 tiles.
        const int expectedOff = static_cast<int>(24 * t);
        // An order entry numbers the tiles row by row, 6 to a row: entry 14 is column 14 % 6 = 2
        // in row 14 / 6 = 2. Tiles later in the order must still be fully opaque.
        for (int k = 0; k < 24; ++k)
            EXPECT_EQ(mesh.tileOpacity(order[k] % 6, order[k] / 6), k < expectedOff ? 0 : 255) << t << " " << k;
    }
}

}  // namespace
}  // namespace tw::test
