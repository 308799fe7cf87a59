// The GPU renderer draws what the software renderer draws, feature by feature: tinted
// sprites under every blend pair the game uses (and the general ones), solid layers,
// render textures with the colour mask and a cut-out mask, the paint canvas with pencil
// and eraser, particle batches, grid and tile meshes, radial progress, every
// transition part-way through.
#include <cmath>
#include <functional>

#include "engine/actions/grid/GridEffects.h"
#include "engine/actions/grid/TileEffects.h"
#include "engine/app/transitions/TransitionKinds.h"
#include "engine/base/EngineRandom.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/render/RenderTestSupport.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/render/gles/BackendComparison.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace tw::test {
namespace {

// Opaque, and different from place to place, because several blend pairs multiply by the colour
// already in the target and a flat backdrop would test them at one value only. Red climbs from 40
// to 239 across, green from 60 to 219 and blue falls from 200 to 51 downwards; every second
// 40-pixel square is then darkened to three quarters.
DecodedImage backdrop() {
    return makeImage(320, 480, [](int x, int y) {
        unsigned r = 40 + x * 200 / 320, g = 60 + y * 160 / 480, b = 200 - y * 150 / 480;
        if ((x / 40 + y / 40) % 2) r = r * 3 / 4, g = g * 3 / 4, b = b * 3 / 4;
        return argb(255, r, g, b);
    });
}

// A soft disc with a hard-edged square notch: translucent edges and opaque middles.
DecodedImage blob(int size, unsigned r, unsigned g, unsigned b) {
    // The slope of 3 makes the disc fully opaque out to two thirds of its radius and lets it fade
    // to nothing at the rim: at size 64 that is opaque to about 21 pixels from the centre and gone
    // at 32. The notch takes the top left 16 x 16 pixels, which reach into the disc, so a wrong
    // flip or turn shows in an otherwise round shape. Colours are multiplied by alpha here, as
    // makeImage expects: 240 at alpha 128 is stored as 120.
    return makeImage(size, size, [=](int x, int y) {
        const float dx = x + 0.5f - size / 2.0f, dy = y + 0.5f - size / 2.0f;
        const float d = std::sqrt(dx * dx + dy * dy) / (size / 2.0f);
        float a = std::clamp((1.0f - d) * 3.0f, 0.0f, 1.0f);
        if (x < size / 4 && y < size / 4) a = 0;
        const unsigned A = unsigned(a * 255 + 0.5f);
        return argb(A, r * A / 255, g * A / 255, b * A / 255);
    });
}

// A sprite that is drawn by hand and never added to a node must be retained by the caller for as
// long as it is used, as paintCanvas does with its brush.
Sprite* spriteOf(const DecodedImage& img) { return Sprite::createWithTexture(Texture::createFromImage(img)); }

// Anchored at its bottom left corner, the 320 x 480 picture covers the whole window, which is 320
// x 480 points at two frame pixels each. The order of -10 keeps it beneath children added without
// one, whenever they are added.
void addBackdrop(Scene* s) {
    Sprite* bg = spriteOf(backdrop());
    bg->setAnchorPoint({0, 0});
    s->addChild(bg, -10);
}

// The name serves as the trace label and as the start of the picture file names, so it has to be
// unique and usable in a path. The builder runs once for each renderer and must give the same
// scene both times; anything random in it has to come from a fixed seed.
struct Case {
    const char* name;
    // Builds the scene; returns the frames to play before the picture is taken.
    std::function<int(Scene*)> build;
};

// The position in this list also decides where and how the sprite for a pair is drawn in the first
// case below, so reordering the list changes that picture.
const BlendFunc kPairs[] = {
    {gl::ONE, gl::ONE_MINUS_SRC_ALPHA},       {gl::SRC_ALPHA, gl::ONE_MINUS_SRC_ALPHA},
    {gl::ONE, gl::ONE},                       {gl::SRC_ALPHA, gl::ONE},
    {gl::ZERO, gl::ONE_MINUS_SRC_ALPHA},      {gl::DST_COLOR, gl::ONE_MINUS_SRC_ALPHA},
    {gl::DST_COLOR, gl::ZERO},                {gl::ONE_MINUS_DST_COLOR, gl::ONE},
    {gl::ONE, gl::ONE_MINUS_SRC_COLOR},       {gl::ONE_MINUS_DST_ALPHA, gl::DST_ALPHA},
};

// A canvas the way a painting screen keeps one: pencil strokes of a tinted brush,
// then the eraser through them.
int paintCanvas(Scene* s) {
    addBackdrop(s);
    RenderTexture* canvas = RenderTexture::create(300, 420);
    canvas->setPosition(160, 240);
    s->addChild(canvas);
    Sprite* brush = spriteOf(blob(24, 255, 255, 255));
    // The brush belongs to no node, so this reference is what keeps it until the matching release
    // after the canvas has ended.
    brush->retain();
    // From here to end() the visits draw into the canvas and not into the frame. It starts as
    // translucent white, so the backdrop takes part in the final picture as well.
    canvas->beginWithClear(1, 1, 1, 0.6f);
    // Stamps 4.3 points apart with a brush 24 points wide overlap many times over, which lets the
    // rounding of each blend add up; this is the load the channel tolerance is meant for. The tint
    // runs from (200, 40, 90) to (23, 217, 90), inside the range of a byte.
    for (int i = 0; i < 60; ++i) {
        brush->setPosition(20 + i * 4.3f, 60 + 120 * std::sin(i * 0.15f) + 150);
        brush->setColor({Color3B{uint8_t(200 - i * 3), uint8_t(40 + i * 3), 90}});
        brush->setBlendFunc({gl::ONE, gl::ONE_MINUS_SRC_ALPHA});
        canvas->visitNode(brush);
    }
    for (int i = 0; i < 30; ++i) {
        brush->setPosition(150 + 40 * std::cos(i * 0.2f), 40 + i * 11.0f);
        brush->setScale(1.6f);
        // With a source factor of zero the brush adds no colour, so its leftover tint does not
        // matter. What is on the canvas, alpha included, is multiplied by one minus the brush's
        // alpha: an opaque middle clears it and an edge at one half leaves half.
        brush->setBlendFunc({gl::ZERO, gl::ONE_MINUS_SRC_ALPHA});
        canvas->visitNode(brush);
    }
    canvas->end();
    brush->release();
    return 1;
}

const Case kCases[] = {
    {"tinted_sprites_every_pair",
     [](Scene* s) {
         addBackdrop(s);
         int i = 0;
         // Each pair gets its own place, turn, scale, tint and opacity from its index, four to a
         // row. The byte values hold for the ten pairs there are: at i = 9 red is 75 and opacity
         // 129. From i = 13 on, 255 - i * 20 would fall below zero and wrap round to a bright
         // value.
         for (const BlendFunc& pair : kPairs) {
             Sprite* sp = spriteOf(blob(64, 240, 200, 40));
             sp->setPosition(50 + (i % 4) * 72.0f, 60 + (i / 4) * 120.0f);
             sp->setRotation(i * 17.0f);
             sp->setScale(0.6f + 0.1f * (i % 3));
             sp->setColor({uint8_t(255 - i * 20), uint8_t(120 + i * 10), uint8_t(60 + i * 15)});
             sp->setOpacity(uint8_t(255 - i * 14));
             sp->setBlendFunc(pair);
             s->addChild(sp);
             ++i;
         }
         // Copies, flips and quarter turns that land pixel on pixel.
         for (int k = 0; k < 4; ++k) {
             // The two bits of k choose the flips, so k = 0 is a plain copy, 1 and 2 flip one axis
             // each, and 3 flips both on top of a 270 degree turn.
             Sprite* sp = spriteOf(blob(40, 30, 220, 120));
             sp->setPosition(40 + k * 80.0f, 420);
             sp->setFlipX(k & 1);
             sp->setFlipY(k & 2);
             sp->setRotation(k * 90.0f);
             s->addChild(sp);
         }
         return 1;
     }},
    {"solid_layers",
     [](Scene* s) {
         addBackdrop(s);
         s->addChild(ColorLayer::create({20, 200, 90, 140}, 200, 120));
         // The first layer lies square to the pixels; this one is turned so that its edges cross
         // them at a slant, where the two rasterisers may choose differently.
         ColorLayer* turned = ColorLayer::create({250, 40, 60, 200}, 120, 80);
         turned->setPosition(140, 260);
         turned->setRotation(23);
         s->addChild(turned);
         return 1;
     }},
    {"render_texture_cut_out_mask",
     [](Scene* s) {
         addBackdrop(s);
         RenderTexture* rt = RenderTexture::create(240, 240);
         rt->setPosition(160, 240);
         s->addChild(rt);
         Sprite* picture = spriteOf(blob(200, 250, 120, 200));
         picture->setPosition(120, 120);
         picture->setScale(1.1f);
         picture->setRotation(12);
         Sprite* hole = spriteOf(blob(90, 0, 0, 0));
         hole->setPosition(150, 100);
         // Works as an eraser: the hole's black is never added, only its alpha counts. It must be
         // visited after the picture, since it can only take away what is already there, and the
         // backdrop then shows through the gap.
         hole->setBlendFunc({gl::ZERO, gl::ONE_MINUS_SRC_ALPHA});
         picture->retain(), hole->retain();
         rt->beginWithClear(0, 0, 0, 0);
         rt->visitNode(picture);
         rt->visitNode(hole);
         rt->end();
         picture->release(), hole->release();
         return 1;
     }},
    {"render_texture_colour_mask",
     [](Scene* s) {
         addBackdrop(s);
         RenderTexture* rt = RenderTexture::create(200, 200);
         rt->setPosition(160, 240);
         s->addChild(rt);
         Sprite* a = spriteOf(blob(160, 40, 180, 250));
         a->setPosition(100, 100);
         Sprite* b = spriteOf(blob(120, 250, 60, 30));
         b->setPosition(120, 80);
         a->retain(), b->retain();
         rt->beginWithClear(0.2f, 0.3f, 0.1f, 1);
         rt->visitNode(a);
         // Red and alpha are now closed to writing, so the second blob changes green and blue
         // only. Red stays as the first blob and the clear left it, and alpha keeps the 1 it was
         // cleared to.
         rt->setColorMask(false, true, true, false);
         rt->visitNode(b);
         // Opens all four channels again before the canvas ends, so the mask covers the second
         // blob alone.
         rt->setColorMask(true, true, true, true);
         rt->end();
         a->release(), b->release();
         return 1;
     }},
    {"paint_canvas_pencil_and_eraser", paintCanvas},
    {"particle_batch",
     [](Scene* s) {
         addBackdrop(s);
         ParticleDescription d;
         d.maxParticles = 150, d.duration = -1, d.life = 1, d.lifeVariance = 0.3f, d.emissionRate = 150;
         d.angle = 90, d.angleVariance = 180, d.speed = 200, d.speedVariance = 80, d.gravity = {0, -200};
         d.positionVariance = {20, 20};
         d.startSize = 40, d.startSizeVariance = 16, d.endSize = 8, d.endSpin = 360;
         d.startColor.value = {1, 0.84f, 0.04f, 1}, d.startColor.variance = {0.12f, 0.12f, 0, 0.1f};
         d.endColor.value = {1, 0.72f, 0.01f, 0};
         d.blend = {gl::SRC_ALPHA, gl::ONE};
         ParticleSystem* p = ParticleSystem::createWithDescription(d, "burst");
         p->setTexture(Texture::createFromImage(blob(32, 255, 255, 255)));
         // The two runs must throw the same particles, or the pictures would differ for reasons
         // that have nothing to do with drawing.
         p->setRandomSeed(5);
         p->setPosition(160, 240);
         s->addChild(p);
         // Same motion settings as the first system, but blended over the target instead of added
         // to it.
         ParticleDescription over = d;
         over.blend = {gl::ONE, gl::ONE_MINUS_SRC_ALPHA};
         ParticleSystem* q = ParticleSystem::createWithDescription(over, "confetti");
         q->setTexture(Texture::createFromImage(blob(24, 90, 200, 255)));
         q->setRandomSeed(9);
         q->setPosition(100, 330);
         s->addChild(q);
         // Forty frames are two thirds of a second. At 150 particles a second that is about 100
         // alive, under the limit of 150, and well spread out by then.
         return 40;
     }},
    {"radial_progress",
     [](Scene* s) {
         addBackdrop(s);
         ProgressTimer* t = ProgressTimer::create(spriteOf(blob(160, 60, 230, 90)));
         t->setType(ProgressType::Radial);
         // 63 percent of a full turn is about 227 degrees, so the sweep ends on a slanted edge and
         // not along an axis.
         t->setPercentage(63);
         t->setPosition(160, 240);
         s->addChild(t);
         return 1;
     }},
};

// Plays one scene builder through both renderers from the same starting state and compares the
// last frames. It does not build on RenderTest, because play() sets up and tears down the whole
// engine world itself, twice for a comparison.
class GlesMatchesSoftware : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = whyNoGles(); !why.empty()) GTEST_SKIP() << "no OpenGL ES here: " << why;
    }
    // Clock, both random sources, director and texture cache are put back first, so that the
    // renderer is the only difference between two runs. The frame size and renderer are set before
    // a scene exists, because textures are stored at a scale that depends on the frame size.
    Picture play(bool gles, const std::function<int(Scene*)>& build) {
        setLogEcho(false);
        Clock::reset();
        seedEngineRandom(7);
        srand48(7);
        Director::reset();
        TextureCache::purge();
        Director::instance().setFrameSize({640, 960});
        Director::instance().setRenderer(makeBackend(gles));
        Scene* s = Scene::create();
        Director::instance().runWithScene(s);
        // Drained before the builder runs, so this drain cannot reach the objects the builder is
        // about to make.
        AutoreleasePool::instance().drain();
        const int n = build(s);
        // A builder may return 0; then no frame is drawn and the returned picture means nothing,
        // which suits a caller that takes its pixels inside the builder.
        for (int i = 0; i < n; ++i) Director::instance().mainLoop(1.0 / 60);
        // Has to come before the reset, since it reads from the renderer the director holds.
        Picture p = framePicture();
        Director::reset();
        TextureCache::purge();
        setLogEcho(true);
        return p;
    }
    void compare(const std::string& group, const std::string& name, const std::function<int(Scene*)>& build) {
        const Picture software = play(false, build);
        const Picture gles = play(true, build);
        EXPECT_TRUE(samePicture(software, gles, comparisonDir(group), name));
    }
};

// A mismatch is reported without stopping the loop, so one run shows every feature that differs.
TEST_F(GlesMatchesSoftware, EveryDrawingFeature) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        compare("features", c.name, c.build);
    }
}

// The canvas's own pixels (what a saved drawing holds) agree too, read back from the GPU.
TEST_F(GlesMatchesSoftware, ThePaintCanvasPixelsComeBackFromTheGpu) {
    // Indexed by the renderer flag: 0 is software, 1 is the GPU.
    Picture canvas[2];
    for (bool gles : {false, true}) {
        play(gles, [&](Scene* s) {
            paintCanvas(s);
            // The pixels are copied inside the builder, while the scene is still there; play()
            // resets the director before it returns. The cast picks the canvas out from the
            // backdrop sprite beside it.
            for (Node* n : s->children())
                if (auto* rt = dynamic_cast<RenderTexture*>(n)) canvas[gles] = pictureOf(rt->target());
            return 0;
        });
    }
    // Two empty pictures would compare as equal, so a canvas that was never found has to fail
    // here.
    ASSERT_GT(canvas[0].width, 0);
    EXPECT_TRUE(samePicture(canvas[0], canvas[1], comparisonDir("features"), "paint_canvas_pixels"));
}

// The context goes (an Android surface lost) after the canvas was painted: the next
// frame, on a new context, still shows the painting, made again from the pixels kept
// in memory.
TEST_F(GlesMatchesSoftware, ACanvasOutlivesALostContext) {
    // One frame more than paintCanvas asks for, to match the two drawn below: one before the
    // context is lost and one after.
    const Picture software = play(false, [](Scene* s) { return paintCanvas(s) + 1; });
    setLogEcho(false);
    Clock::reset();
    seedEngineRandom(7);
    Director::reset();
    TextureCache::purge();
    std::string why;
    // The steps of play() are written out here because the context must be replaced between two
    // frames. The test owns the context and makes the renderer without one, whereas makeBackend
    // hands it over for good.
    auto context = EglContext::create(why);
    ASSERT_TRUE(context) << why;
    Director::instance().setFrameSize({640, 960});
    Director::instance().setRenderer(std::make_unique<GlesRenderer>());
    Scene* s = Scene::create();
    Director::instance().runWithScene(s);
    AutoreleasePool::instance().drain();
    paintCanvas(s);
    Director::instance().mainLoop(1.0 / 60);
    // The old context is destroyed before the next is created, so the two never exist together.
    // Nothing here tells the renderer or the canvas about the change; they have to find out during
    // the next frame.
    context.reset();
    context = EglContext::create(why);
    ASSERT_TRUE(context) << why;
    Director::instance().mainLoop(1.0 / 60);
    const Picture gles = framePicture();
    // Runs while the second context is still alive, as that is a local and goes only when the test
    // ends.
    Director::reset();
    TextureCache::purge();
    setLogEcho(true);
    EXPECT_TRUE(samePicture(software, gles, comparisonDir("features"), "canvas_after_lost_context"));
}

TEST_F(GlesMatchesSoftware, EveryGridAndTileEffectMidway) {
    // Holds functions and not finished actions, because each of the two runs needs an action of
    // its own, made after play() has reset the engine.
    const std::pair<const char*, std::function<Action*()>> effects[] = {
        {"shaky", [] { return Shaky3D::create(1, {10, 8}, 5, false); }},
        {"waves3d", [] { return Waves3D::create(1, {10, 8}, 2, 30); }},
        {"flip_x", [] { return FlipX3D::create(1); }},
        {"flip_y", [] { return FlipY3D::create(1); }},
        {"ripple", [] { return Ripple3D::create(1, {16, 12}, {160, 240}, 120, 2, 40); }},
        {"liquid", [] { return Liquid::create(1, {10, 8}, 2, 12); }},
        {"waves", [] { return Waves::create(1, {10, 8}, 2, 12, true, true); }},
        {"twirl", [] { return Twirl::create(1, {12, 12}, {160, 240}, 1, 2); }},
        {"lens", [] { return Lens3D::create(1, {16, 12}, {160, 240}, 70); }},
        {"shaky_tiles", [] { return ShakyTiles3D::create(1, {10, 8}, 5, false); }},
        {"shattered", [] { return ShatteredTiles3D::create(1, {10, 8}, 6, false); }},
        {"shuffle", [] { return ShuffleTiles::create(1, {5, 4}, 3); }},
        {"fade_tr", [] { return FadeOutTRTiles::create(1, {10, 8}); }},
        {"fade_up", [] { return FadeOutUpTiles::create(1, {10, 8}); }},
        {"turn_off", [] { return TurnOffTiles::create(1, {10, 8}, 9); }},
        {"waves_tiles", [] { return WavesTiles3D::create(1, {10, 8}, 2, 40); }},
    };
    for (const auto& [name, make] : effects) {
        SCOPED_TRACE(name);
        compare("grid-effects", name, [&make](Scene* s) {
            addBackdrop(s);
            // Checks in two strong colours make a piece that is misplaced or missing easy to see,
            // and the 10 degree turn below keeps the picture's edges off the pixel grid.
            Sprite* sp = spriteOf(makeImage(200, 160, [](int x, int y) {
                return ((x / 20 + y / 20) % 2) ? argb(255, 250, 200, 30) : argb(255, 20, 60, 200);
            }));
            sp->setPosition(160, 240);
            sp->setRotation(10);
            s->addChild(sp);
            sp->runAction(make());
            // 27 frames of a sixtieth are 0.45 seconds, a little before the middle of these
            // one-second effects, when the mesh is well out of shape.
            return 27;
        });
    }
}

// The warm and the cool version share their layout and differ in colour, so each pixel of a
// transition tells which scene it came from. Grid lines four pixels wide every 80 pixels show
// small shifts, and the disc, centred at (150, 170) and so off the middle, shows a picture that is
// mirrored or turned. It is painted after the lines and covers them.
DecodedImage fullPicture(bool warm) {
    return makeImage(640, 960, [warm](int x, int y) {
        unsigned r = warm ? 230 : 30, g = warm ? unsigned(120 + 80 * y / 960) : unsigned(90 + 60 * y / 960),
                 b = warm ? 40 : unsigned(200 - 40 * y / 960);
        if (x % 80 < 4 || y % 80 < 4) r = g = b = 245;
        const float dx = x - 150.0f, dy = y - 170.0f;
        if (dx * dx + dy * dy < 90 * 90) r = warm ? 255 : 120, g = warm ? 230 : 255, b = warm ? 60 : 120;
        return argb(255, r, g, b);
    });
}

Scene* pictureScene(bool warm) {
    Scene* s = Scene::create();
    Sprite* sp = Sprite::createWithTexture(Texture::createFromImage(fullPicture(warm)));
    sp->setAnchorPoint({0, 0});
    // 640 x 960 at one half is 320 x 480 points, the whole window, and at two frame pixels a point
    // each picture pixel falls on one frame pixel.
    sp->setScale(0.5f);
    s->addChild(sp);
    return s;
}

// Every transition kind at the moments the transition shots take, one test a kind.
class GlesMatchesSoftwareInTransition : public GlesMatchesSoftware, public ::testing::WithParamInterface<int> {};

TEST_P(GlesMatchesSoftwareInTransition, AtEveryShot) {
    const int kind = GetParam();
    // In a transition of one second these are 0.3, 0.5 and 0.7 of the way: before, at and after
    // the middle, where many kinds change from one scene to the other.
    for (int at : {18, 30, 42}) {
        const std::string name = std::string(transitionKindName(kind)) + "_" + std::to_string(at);
        SCOPED_TRACE(name);
        compare("transitions", name, [kind, at](Scene*) {
            // Must come before the pictures are made, so that they are stored at their own size
            // and not resampled first.
            Director::instance().setTextureDesignSize(Director::instance().frameSize());
            Director::instance().replaceScene(pictureScene(true));
            // This frame puts the warm scene on stage, so the transition has something to lead
            // away from. The scene passed in by play() is not used, as it is replaced at once.
            Director::instance().mainLoop(1.0 / 60);
            Director::instance().replaceScene(createTransition(kind, 1.0f, pictureScene(false)));
            return at + 1;
        });
    }
}

// Range leaves out its end, so the kinds run from 0 to one below the count.
INSTANTIATE_TEST_SUITE_P(Kinds, GlesMatchesSoftwareInTransition, ::testing::Range(0, kTransitionKindCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // wants each name once, so a kind's name has to meet both rules.
                             return std::string(transitionKindName(info.param));
                         });

}  // namespace
}  // namespace tw::test
