/*
 * Compares effect wrappers with the engine effects they build, and checks the particle and
 * progress helpers through the nodes they return. A wrapper's grid action and a directly created
 * one must agree in type, duration and grid, and then deform two separate meshes identically; the
 * shared random generator is reseeded before each turn so that this can be an exact match. A few
 * effects also run on a sprite, to see the grid come and go. The progress tests follow which state
 * is shown as the percentage moves. Ownership is checked by stepping frames, which drain the
 * autorelease pool.
 */
#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

#include "KitFixture.h"
#include "kit/effects/ZorFadeOutBLTiles.h"
#include "kit/effects/ZorFadeOutDownTiles.h"
#include "kit/effects/ZorFadeOutTRTiles.h"
#include "kit/effects/ZorFadeOutUpTiles.h"
#include "kit/effects/ZorFlipX3D.h"
#include "kit/effects/ZorFlipY3D.h"
#include "kit/effects/ZorJumpTiles3D.h"
#include "kit/effects/ZorLens3D.h"
#include "kit/effects/ZorLiquid.h"
#include "kit/effects/ZorParticle.h"
#include "kit/effects/ZorProgressBar.h"
#include "kit/effects/ZorProgressTimerMulti.h"
#include "kit/effects/ZorRipple3D.h"
#include "kit/effects/ZorShaky3D.h"
#include "kit/effects/ZorShakyTiles3D.h"
#include "kit/effects/ZorShatteredTiles3D.h"
#include "kit/effects/ZorShuffleTiles.h"
#include "kit/effects/ZorSplitCols.h"
#include "kit/effects/ZorSplitRows.h"
#include "kit/effects/ZorTurnOffTiles.h"
#include "kit/effects/ZorTwirl.h"
#include "kit/effects/ZorWaves.h"
#include "kit/effects/ZorWaves3D.h"
#include "kit/effects/ZorWavesTiles3D.h"
#include "engine/actions/grid/GridEffects.h"
#include "engine/actions/grid/TileEffects.h"
#include "engine/base/EngineRandom.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"

namespace {

using kit::test::KitTest;

// The same window and mean design scale as the action tests use: S = (0.41667 + 0.46875) / 2 =
// 0.44271, the scale a new progress bar must have.
constexpr float W = 320, H = 480;
const float S = (W / 768 + H / 1024) / 2;

// --- grid effects
// -----------------------------------------------------------------------

// Both effects put through the same run on meshes of the same shape, with the
// engine's random draws started over alike, must leave every corner and tile in
// the same place: an argument dropped or passed in the wrong slot shows as a
// different mesh.
void expectSameMeshes(tw::GridAction& made, tw::GridAction& reference) {
    // Width and height differ, so an effect that mixes up the axes does not get the same mesh by
    // symmetry.
    const tw::Size area{200, 120};
    tw::GridMesh a(made.meshKind(), made.gridSize(), area),
        b(reference.meshKind(), reference.gridSize(), area);
    // Preparing may draw random numbers from the one shared generator. Without starting it over,
    // the second effect would carry on where the first stopped, and equal effects would look
    // different.
    tw::seedEngineRandom(11);
    made.prepare(a);
    tw::seedEngineRandom(11);
    reference.prepare(b);
    // Moments inside the run, where arguments such as wave count and amplitude shape the mesh; at
    // the very start or end different arguments could give the same picture.
    for (float t : {0.2f, 0.5f, 0.85f}) {
        SCOPED_TRACE(t);
        // Each moment is applied to a mesh at rest, so a difference found at 0.5 is not left over
        // from 0.2.
        a.reset();
        b.reset();
        // Seeded again at each moment, since applying may draw numbers too, and both effects must
        // get the same ones.
        tw::seedEngineRandom(23);
        made.apply(a, t);
        tw::seedEngineRandom(23);
        reference.apply(b, t);
        const tw::GridSize g = a.size();
        // Gathers the comparison in one flag, so a wrong argument gives one failure for each
        // moment and not one for each corner.
        bool same = true;
        if (a.kind() == tw::GridMesh::Kind::Vertices) {
            // Corners outnumber cells by one in each direction, hence <=: a grid of 5 x 4 has 6 x
            // 5 = 30 vertices.
            for (int j = 0; j <= g.rows; ++j)
                for (int i = 0; i <= g.cols; ++i) same = same && a.vertex(i, j) == b.vertex(i, j);
        } else {
            // Tiles do not share corners, so each has four of its own and the loops stop before
            // cols and rows: 5 x 4 gives 20 tiles.
            for (int j = 0; j < g.rows; ++j)
                for (int i = 0; i < g.cols; ++i) {
                    const tw::Tile &p = a.tile(i, j), &q = b.tile(i, j);
                    // Exact equality is fair here because both sides go through the same
                    // arithmetic with the same inputs. Opacity is included because a difference
                    // there would not show in the corners.
                    same = same && p.bl == q.bl && p.br == q.br && p.tl == q.tl && p.tr == q.tr &&
                           a.tileOpacity(i, j) == b.tileOpacity(i, j);
                }
        }
        EXPECT_TRUE(same);
    }
}

// One wrapper call beside the engine call it must equal. Both are functions, so the actions are
// made when their row's turn comes and not while the table is built.
struct GridCase {
    const char* name;
    std::function<tw::GridAction*()> made;
    std::function<tw::GridAction*()> reference;
    float duration;
    // Columns first, then rows, as the split effects show: 7 rows are {1, 7} and 9 columns are {9,
    // 1}.
    tw::GridSize grid;
};

// To cover a new wrapper, add a row with its call, the equivalent engine call, and the duration
// and grid expected of it.
TEST_F(KitTest, GridWrappersMakeTheirEngineEffectWithTheGivenArguments) {
    // Every argument differs from its neighbours, so a swap cannot go unnoticed.
    const GridCase cases[] = {
        {"shaky 3D",
         [] { return ZorShaky3D::applyShaky3D(0.5f, 5, 4, 6, true); },
         [] {
             // The wrapper takes columns and rows as separate numbers and the engine takes them as
             // one pair, so 5, 4 has to arrive as {5, 4} and not as {4, 5}.
             return tw::Shaky3D::create(0.5f, {5, 4}, 6, true);
         },
         0.5f,
         {5, 4}},
        {"waves 3D",
         [] { return ZorWaves3D::applyWaves3D(1.5f, 6, 3, 2, 17.5f); },
         [] {
             return tw::Waves3D::create(1.5f, {6, 3}, 2, 17.5f);
         },
         1.5f,
         {6, 3}},
        {"flip X 3D",
         [] { return ZorFlipX3D::applyFlipX3D(0.7f); },
         [] { return tw::FlipX3D::create(0.7f); },
         0.7f,
         {0, 0}},
        {"flip Y 3D",
         [] { return ZorFlipY3D::applyFlipY3D(0.9f); },
         [] { return tw::FlipY3D::create(0.9f); },
         0.9f,
         {0, 0}},
        {"ripple 3D",
         [] { return ZorRipple3D::applyRipple3D(2, 8, 6, 60, 40, 90, 3, 14); },
         [] {
             // Two pairs are regrouped here: 8, 6 becomes the grid and 60, 40 a point on the
             // picture. The plain numbers after them must keep their order.
             return tw::Ripple3D::create(2, {8, 6}, {60, 40}, 90, 3, 14);
         },
         2,
         {8, 6}},
        {"liquid",
         [] { return ZorLiquid::applyLiquid(1.25f, 7, 5, 2, 9); },
         [] {
             return tw::Liquid::create(1.25f, {7, 5}, 2, 9);
         },
         1.25f,
         {7, 5}},
        {"waves along x only",
         [] { return ZorWaves::applyWaves(1, 6, 4, 3, 11, true, false); },
         [] {
             return tw::Waves::create(1, {6, 4}, 3, 11, true, false);
         },
         1,
         {6, 4}},
        {"waves along y only",
         [] { return ZorWaves::applyWaves(1, 6, 4, 3, 11, false, true); },
         [] {
             // The previous row with its two flags exchanged. A wrapper that passed fixed flags
             // could satisfy one of the rows but not both.
             return tw::Waves::create(1, {6, 4}, 3, 11, false, true);
         },
         1,
         {6, 4}},
        {"twirl",
         [] { return ZorTwirl::applyTwirl(3, 9, 7, 70, 30, 2, 1.5f); },
         [] {
             return tw::Twirl::create(3, {9, 7}, {70, 30}, 2, 1.5f);
         },
         3,
         {9, 7}},
        {"shaky tiles 3D",
         [] { return ZorShakyTiles3D::applyShakyTiles3D(0.4f, 4, 3, 5, false); },
         [] {
             return tw::ShakyTiles3D::create(0.4f, {4, 3}, 5, false);
         },
         0.4f,
         {4, 3}},
        {"shattered tiles 3D",
         [] { return ZorShatteredTiles3D::applyShatteredTiles3D(0.6f, 5, 3, 8, true); },
         [] {
             return tw::ShatteredTiles3D::create(0.6f, {5, 3}, 8, true);
         },
         0.6f,
         {5, 3}},
        {"shuffle tiles",
         [] { return ZorShuffleTiles::applyShuffleTiles(0.8f, 4, 5, 42); },
         [] {
             return tw::ShuffleTiles::create(0.8f, {4, 5}, 42);
         },
         0.8f,
         {4, 5}},
        {"fade out towards top right",
         [] { return ZorFadeOutTRTiles::applyFadeOutTRTiles(1, 6, 4); },
         [] {
             return tw::FadeOutTRTiles::create(1, {6, 4});
         },
         1,
         {6, 4}},
        {"fade out towards bottom left",
         [] { return ZorFadeOutBLTiles::applyFadeOutBLTiles(1, 6, 4); },
         [] {
             return tw::FadeOutBLTiles::create(1, {6, 4});
         },
         1,
         {6, 4}},
        {"fade out upwards",
         [] { return ZorFadeOutUpTiles::applyFadeOutUpTiles(1, 6, 4); },
         [] {
             return tw::FadeOutUpTiles::create(1, {6, 4});
         },
         1,
         {6, 4}},
        {"fade out downwards",
         [] { return ZorFadeOutDownTiles::applyFadeOutDownTiles(1, 6, 4); },
         [] {
             return tw::FadeOutDownTiles::create(1, {6, 4});
         },
         1,
         {6, 4}},
        {"turn off tiles",
         [] { return ZorTurnOffTiles::applyTurnOffTiles(1.1f, 5, 6); },
         [] {
             return tw::TurnOffTiles::create(1.1f, {5, 6});
         },
         1.1f,
         {5, 6}},
        {"waves tiles 3D",
         [] { return ZorWavesTiles3D::applyWavesTiles3D(2.5f, 6, 5, 4, 12); },
         [] {
             return tw::WavesTiles3D::create(2.5f, {6, 5}, 4, 12);
         },
         2.5f,
         {6, 5}},
        {"jump tiles 3D",
         [] { return ZorJumpTiles3D::applyJumpTiles3D(1.5f, 5, 4, 3, 20); },
         [] {
             return tw::JumpTiles3D::create(1.5f, {5, 4}, 3, 20);
         },
         1.5f,
         {5, 4}},
        {"split rows",
         [] { return ZorSplitRows::applySplitRows(0.5f, 7); },
         [] { return tw::SplitRows::create(0.5f, 7); },
         0.5f,
         {1, 7}},
        {"split columns",
         [] { return ZorSplitCols::applySplitCols(0.5f, 9); },
         [] { return tw::SplitCols::create(0.5f, 9); },
         0.5f,
         {9, 1}},
        {"lens 3D",
         [] { return ZorLens3D::applyLens3D(1, 10, 8, 90, 50, 45); },
         [] {
             return tw::Lens3D::create(1, {10, 8}, {90, 50}, 45);
         },
         1,
         {10, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both actions are made and compared before any frame runs, so the pool still holds the
        // wrapper's action throughout the row.
        tw::GridAction* made = c.made();
        tw::GridAction* reference = c.reference();
        // Stops here on null, because the next line dereferences the pointer.
        ASSERT_NE(made, nullptr);
        // Compares the types of the objects themselves, not of the GridAction pointers. Two
        // different effects might agree in the meshes sampled, so the meshes alone do not settle
        // it.
        EXPECT_EQ(typeid(*made), typeid(*reference));
        // The mesh comparison works on progress from 0 to 1 and would not notice a wrong duration.
        EXPECT_FLOAT_EQ(made->duration(), c.duration);
        // The flips choose their own grid (written as 0 x 0 above); the rest take
        // the one given.
        EXPECT_EQ(made->gridSize(), c.grid.cols == 0 ? reference->gridSize() : c.grid);
        // The wrapper returns an action the caller does not own; whoever wants it past the next
        // drain has to run or retain it.
        EXPECT_TRUE(tw::AutoreleasePool::instance().contains(made));
        expectSameMeshes(*made, *reference);
    }
}

// Run on a picture, an effect draws it through its grid for its duration and
// then lets it be drawn plainly again.
TEST_F(KitTest, GridEffectsDrawThroughTheirGridOnlyWhileRunning) {
    struct Case {
        const char* name;
        std::function<tw::GridAction*()> make;
        tw::GridMesh::Kind kind;
    };
    // One effect that bends a shared vertex grid and two that move separate tiles, each lasting
    // 0.5 s or 30 frames.
    const Case cases[] = {
        {"vertex grid", [] { return ZorWaves3D::applyWaves3D(0.5f, 4, 3, 2, 10); },
         tw::GridMesh::Kind::Vertices},
        {"tiles", [] { return ZorFadeOutUpTiles::applyFadeOutUpTiles(0.5f, 4, 3); },
         tw::GridMesh::Kind::Tiles},
        {"split rows", [] { return ZorSplitRows::applySplitRows(0.5f, 3); }, tw::GridMesh::Kind::Tiles},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sprite for each effect, so a grid left over from one case cannot pass for the next
        // one's.
        tw::Sprite* picture = tw::Sprite::create("LOCK.png");
        picture->setPosition(160, 240);
        scene()->addChild(picture);
        tw::GridAction* effect = c.make();
        picture->runAction(effect);
        // Half-way through the 30 frames, when the grid must be in place.
        frames(15);
        ASSERT_NE(picture->grid(), nullptr);
        EXPECT_EQ(picture->grid()->mesh().kind(), c.kind);
        // The last use of the effect pointer. The running action is still held by the sprite here,
        // but nothing in this test keeps it once it has finished.
        EXPECT_EQ(picture->grid()->mesh().size(), effect->gridSize());
        // Frame 35 in total, five past the end, so the check does not hang on the exact frame in
        // which the grid is taken away.
        frames(20);
        EXPECT_EQ(picture->grid(), nullptr);
        EXPECT_EQ(picture->numberOfRunningActions(), 0u);
        picture->removeFromParent();
    }
}

// --- particles
// ------------------------------------------------------------------------

TEST_F(KitTest, ParticleAddPlacesTheDescribedSystemInItsParent) {
    struct Case {
        const char* name;
        const char* file;
        float x, y;
        // Whether particles must have appeared after 6 frames. It is false only for the file that
        // does not exist.
        bool emits;
    };
    const Case cases[] = {
        {"a designer's description", "Glodstar.plist", 30, 40, true},
        {"another one, elsewhere", "GermBlastPart.plist", -12.5f, 300, true},
        {"a missing file still gives a quiet system in place", "no_such_effect.plist", 5, 6, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A parent of its own for each case, so the child list must hold exactly the one system
        // that was added.
        tw::Node* parent = tw::Node::create();
        scene()->addChild(parent);
        // Has to exist before the call, since a missing file is reported while the system is being
        // made.
        tw::LogCapture log;
        tw::ParticleSystem* system = ZorParticle::particleAdd(parent, c.file, c.x, c.y);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->parent(), parent);
        ASSERT_EQ(parent->children().size(), 1u);
        EXPECT_EQ(parent->children()[0], system);
        EXPECT_FLOAT_EQ(system->position().x, c.x);
        EXPECT_FLOAT_EQ(system->position().y, c.y);
        // The name is kept as it was given, even when no such file was found.
        EXPECT_EQ(system->fileName(), c.file);
        frames(6);  // the parent keeps it past the pool's drain
        EXPECT_EQ(system->parent(), parent);
        // Compares two truth values, so the quiet system is held to exactly zero particles and not
        // merely to fewer.
        EXPECT_EQ(system->emittedCount() > 0, c.emits);
        if (!c.emits) {
            EXPECT_TRUE(log.contains("no_such_effect.plist"));
        }
        parent->removeFromParent();
    }
}

TEST_F(KitTest, ParticleChangeOnlyReportsItsAssertionEveryTime) {
    tw::ParticleSystem* system = ZorParticle::particleAdd(scene(), "Glodstar.plist", 100, 120);
    frames(3);
    // Taken after a few frames, so there is a running system to compare with. No frame passes
    // between here and the checks, so any change would come from the calls themselves.
    const int emitted = system->emittedCount();
    const float duration = system->duration();
    tw::LogCapture log;
    // Called with another file and then with the one in use: both must report, and neither may
    // touch the system.
    ZorParticle::particleChange("Ice_particle1.plist");
    ZorParticle::particleChange("Glodstar.plist");
    EXPECT_EQ(log.count(std::string(tw::kAssertPrefix) + "ZorParticle: particle change not implemented."),
              2u);
    EXPECT_EQ(log.count("Classes/ZorParticle"), 2u);
    EXPECT_TRUE(log.contains("particleChange"));
    // Nothing about the running system moved.
    EXPECT_EQ(system->fileName(), "Glodstar.plist");
    EXPECT_EQ(system->duration(), duration);
    EXPECT_EQ(system->emittedCount(), emitted);
    EXPECT_EQ(system->parent(), scene());
    EXPECT_FLOAT_EQ(system->position().x, 100);
    EXPECT_FLOAT_EQ(system->position().y, 120);
}

// --- multi-state progress bar
// -----------------------------------------------------------

constexpr const char* kGreen = "LOCK.png";
// Three different files, so that comparing textures tells which state's picture is shown.
constexpr const char* kRed = "Category1_Clip_Art_1.png";
constexpr const char* kBlue = "Category1_Clip_Art_2.png";

// The cache returns the same texture for the same file name, which is why the tests may compare
// pointers instead of pixels.
tw::Texture* picture(const char* file) { return tw::TextureCache::instance().addImage(file); }

// Before the first addState the timer has no state, marked by -1 in the state and both limits, and
// no sprite.
TEST_F(KitTest, FirstStateIsShownAtOnceAndEveryStateKeepsItsPicture) {
    ZorProgressTimerMulti* timer = ZorProgressTimerMulti::create();
    scene()->addChild(timer);
    EXPECT_EQ(timer->currentState(), -1);
    EXPECT_EQ(timer->currentMinimum(), -1);
    EXPECT_EQ(timer->currentMaximum(), -1);
    EXPECT_EQ(timer->sprite(), nullptr);

    // The first state becomes the current one as it is added. The two that follow are only stored,
    // although their bands reach higher.
    timer->addState(0, 50, kGreen, 128);
    timer->addState(40, 100, kRed);
    timer->addState(90, 100, kBlue, 300);  // 300 keeps its low 8 bits: 44
    EXPECT_EQ(timer->currentState(), 0);
    EXPECT_EQ(timer->currentMinimum(), 0);
    EXPECT_EQ(timer->currentMaximum(), 50);
    ASSERT_NE(timer->sprite(), nullptr);
    EXPECT_EQ(timer->sprite()->texture(), picture(kGreen));
    // The timer takes its size from the picture shown, so layout around it follows the first
    // state.
    EXPECT_EQ(timer->contentSize(), picture(kGreen)->contentSize());

    struct Expected {
        int key;
        float minimum, maximum;
        const char* file;
        int opacity;
    };
    // Keys are given out in the order of adding, from 0. State 1 was added without an opacity and
    // must come out fully opaque, at 255.
    const Expected expected[] = {{0, 0, 50, kGreen, 128}, {1, 40, 100, kRed, 255}, {2, 90, 100, kBlue, 44}};
    ASSERT_EQ(timer->states().size(), 3u);
    frames(2);  // the states' pictures outlive the pool
    for (const auto& e : expected) {
        SCOPED_TRACE(e.key);
        const ProgressStates& s = timer->states().at(e.key);
        EXPECT_EQ(s.minimum, e.minimum);
        EXPECT_EQ(s.maximum, e.maximum);
        ASSERT_NE(s.sprite.get(), nullptr);
        EXPECT_EQ(s.sprite->texture(), picture(e.file));
        EXPECT_EQ(s.sprite->opacity(), e.opacity);
    }
}

// A band includes both its ends. The current state stays while its band holds the new percentage;
// otherwise the last added state that holds it takes over, and if there is none, nothing is
// switched.
TEST_F(KitTest, PercentageChangesStateOnlyWhenItLeavesTheCurrentBand) {
    struct Step {
        float percentage;
        int state;    // the state shown afterwards
        float shown;  // the timer's percentage afterwards
    };
    struct Case {
        const char* name;
        // The state type serves here just as a pair of limits; the loop reads minimum and maximum
        // and takes the picture from files.
        std::vector<ProgressStates> bands;  // sprites filled in below
        std::vector<Step> steps;
    };
    // In the first case 45 lies in both bands: it shows state 0 when coming from state 0, but
    // state 1 after 70 has switched there. In the second, 55 leaves 0..30 and fits states 1 and 2,
    // so 2 wins; later 60 also fits both but stays with 1, the current one. In the third, 150 fits
    // no band and is cut to 100.
    const Case cases[] = {
        {"overlapping bands keep the current one while it holds",
         {{{}, 0, 50}, {{}, 40, 100}},
         {{45, 0, 45}, {70, 1, 70}, {45, 1, 45}, {10, 0, 10}, {50, 0, 50}, {50.5f, 1, 50.5f}}},
        {"the last state holding the percentage wins",
         {{{}, 0, 30}, {{}, 20, 60}, {{}, 50, 100}},
         {{55, 2, 55}, {25, 1, 25}, {60, 1, 60}, {5, 0, 5}, {100, 2, 100}}},
        {"no state holds it: the picture stays, the engine clamps",
         {{{}, 10, 50}, {{}, 60, 90}},
         {{95, 0, 95}, {150, 0, 100}, {-5, 0, 0}, {55, 0, 55}, {75, 1, 75}, {5, 1, 5}}},
    };
    const char* files[] = {kGreen, kRed, kBlue};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new timer for each case, because the answer depends on the state left by the step
        // before.
        ZorProgressTimerMulti* timer = ZorProgressTimerMulti::create();
        scene()->addChild(timer);
        for (size_t k = 0; k < c.bands.size(); ++k)
            timer->addState(c.bands[k].minimum, c.bands[k].maximum, files[k]);
        // The steps build on each other: reordering them changes the expected states, not just the
        // order of the checks.
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.percentage);
            tw::Sprite* before = timer->sprite();
            const int stateBefore = timer->currentState();
            timer->setPercentage(s.percentage);
            EXPECT_EQ(timer->currentState(), s.state);
            EXPECT_FLOAT_EQ(timer->percentage(), s.shown);
            // The limits reported must belong to the state shown, even when the percentage lies
            // outside them, as 95 does for the band 10..50.
            const ProgressStates& current = timer->states().at(s.state);
            EXPECT_EQ(timer->currentMinimum(), current.minimum);
            EXPECT_EQ(timer->currentMaximum(), current.maximum);
            // Without a change of state the sprite is compared with the one shown before the call,
            // not with the stored one, which may be a different object with the same picture.
            // After a change it must be the stored sprite itself.
            if (s.state == stateBefore) {
                EXPECT_EQ(timer->sprite(), before);  // kept, not swapped for its twin
            } else {
                EXPECT_EQ(timer->sprite(), current.sprite.get());
                EXPECT_EQ(timer->sprite()->texture(), picture(files[s.state]));
            }
        }
        timer->removeFromParent();
    }
}

// With no states there is no band to look in: the percentage is still taken over, and the state
// stays at -1 with no sprite.
TEST_F(KitTest, PercentageBeforeAnyStateIsStillShown) {
    ZorProgressTimerMulti* timer = ZorProgressTimerMulti::create();
    timer->setPercentage(30);
    EXPECT_EQ(timer->currentState(), -1);
    EXPECT_FLOAT_EQ(timer->percentage(), 30);
    EXPECT_EQ(timer->sprite(), nullptr);
}

TEST_F(KitTest, ProgressBarIsAnUprightOwnedBarAtTheMeanDesignScale) {
    struct Case {
        float minimum, maximum, percentage;
        tw::Point position;
    };
    const Case cases[] = {{0, 100, 25, {60, 300}}, {20, 80, 50, {0, 0}}, {0, 100, 100, {-10, 410.5f}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percentage);
        ZorProgressTimerMulti* bar =
            ZorProgressBar::addProgressBar(kGreen, c.minimum, c.maximum, c.percentage, c.position);
        ASSERT_NE(bar, nullptr);
        // The bar comes back with one reference that belongs to the caller and is not in the pool.
        // The caller must release it, and may keep it for any number of frames before giving it a
        // parent.
        EXPECT_EQ(bar->referenceCount(), 1u);
        EXPECT_FALSE(tw::AutoreleasePool::instance().contains(bar));
        EXPECT_EQ(bar->parent(), nullptr);
        EXPECT_FLOAT_EQ(bar->position().x, c.position.x);
        EXPECT_FLOAT_EQ(bar->position().y, c.position.y);
        EXPECT_EQ(bar->type(), tw::ProgressType::Bar);
        EXPECT_FLOAT_EQ(bar->rotation(), 90);
        // Only the width changes with the percentage, and the fixed point lies at the right edge,
        // so the visible part grows leftwards in the bar's own coordinates. The rotation by 90
        // then makes that direction upwards.
        EXPECT_EQ(bar->barChangeRate(), (tw::Vec2{1, 0}));
        EXPECT_EQ(bar->midpoint(), (tw::Vec2{1, 1}));
        EXPECT_FLOAT_EQ(bar->percentage(), c.percentage);
        EXPECT_FLOAT_EQ(bar->scaleX(), S);
        EXPECT_FLOAT_EQ(bar->scaleY(), S);
        // The limits passed in become the single state of the bar, which is current from the
        // start.
        EXPECT_EQ(bar->currentState(), 0);
        EXPECT_EQ(bar->currentMinimum(), c.minimum);
        EXPECT_EQ(bar->currentMaximum(), c.maximum);
        ASSERT_EQ(bar->states().size(), 1u);
        EXPECT_EQ(bar->states().at(0).sprite->opacity(), 255);

        // The shown part is the right-hand share of the picture, full height:
        // turned upright, it rises from the bottom.
        const tw::Size size = bar->contentSize();
        // Starts from reversed extremes so that the first point replaces them. If no triangle were
        // shown, right would stay 0 and the check against the full width would fail.
        float left = size.width, right = 0, bottom = size.height, top = 0;
        for (tw::Vec2 p : bar->shownTriangles()) {
            left = std::min(left, p.x), right = std::max(right, p.x);
            bottom = std::min(bottom, p.y), top = std::max(top, p.y);
        }
        // At 25 percent the left edge lies at 0.75 of the width and the right edge at the full
        // width; at 100 percent it reaches 0.
        EXPECT_NEAR(left, size.width * (1 - c.percentage / 100), 1e-3);
        EXPECT_NEAR(right, size.width, 1e-3);
        EXPECT_NEAR(bottom, 0, 1e-3);
        EXPECT_NEAR(top, size.height, 1e-3);

        frames(2);  // the caller's reference, not the pool's, keeps it
        EXPECT_EQ(bar->referenceCount(), 1u);
        // The hand-over a caller has to follow: first the parent takes its reference, then the
        // caller drops its own. Releasing first would destroy the bar before the scene could hold
        // it.
        scene()->addChild(bar);
        bar->release();
        frames(1);
        EXPECT_EQ(bar->parent(), scene());
        // Drops the scene's reference, the last one known here, so the bar must not be used after
        // this.
        bar->removeFromParent();
    }
}

}  // namespace
