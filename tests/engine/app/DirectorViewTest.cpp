// The director owns the view. Whatever the frame, and whichever comes first, the renderer
// or the frame, the stage, the touch dispatcher, the renderer and the texture cache agree
// with it; without a renderer nothing is drawn and nobody has to ask; a reset leaves
// none of it behind.
#include <memory>

#include "engine/app/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/PixmanRenderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"
#include "support/FreshWorld.h"

namespace tw::test {
namespace {

class DirectorViewTest : public FreshWorld {};

TEST_F(DirectorViewTest, EveryoneWhoMapsPointsToPixelsFollowsTheFrame) {
    struct Case {
        const char* name;
        Size frame;
        bool rendererFirst;
    };
    const Case cases[] = {
        {"the default frame", {640, 960}, true},
        {"wider: cropped top and bottom", {800, 960}, false},
        {"taller: cropped at the sides", {640, 1200}, true},
        {"one point per pixel", {320, 480}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Director::reset();
        Director& d = Director::instance();
        auto own = std::make_unique<PixmanRenderer>();
        PixmanRenderer* r = own.get();
        if (c.rendererFirst) d.setRenderer(std::move(own));
        d.setFrameSize(c.frame);
        if (!c.rendererFirst) d.setRenderer(std::move(own));

        Stage& stage = Stage::instance();
        EXPECT_EQ(stage.winSize(), d.winSize());
        EXPECT_EQ(stage.contentScale(), d.contentScale());
        EXPECT_EQ(&stage.renderer(), r);
        EXPECT_EQ(d.renderer(), r);
        EXPECT_EQ(r->frame().width(), static_cast<int>(c.frame.width));
        EXPECT_EQ(r->frame().height(), static_cast<int>(c.frame.height));
        // A finger lands where the director's own conversion puts it, and back.
        const Vec2 view{c.frame.width * 0.25f, c.frame.height * 0.75f};
        EXPECT_EQ(stage.touchDispatcher().viewFit().toWindow(view), d.convertToGL(view));
        EXPECT_EQ(stage.touchDispatcher().viewFit().toView(d.convertToGL(view)), d.convertToUI(d.convertToGL(view)));
        // Pictures are stored at the frame's pixels per design unit.
        const Vec2 s = TextureCache::storageScale();
        EXPECT_FLOAT_EQ(s.x, d.contentScale() * d.winSize().width / d.textureDesignSize().width);
        EXPECT_FLOAT_EQ(s.y, d.contentScale() * d.winSize().height / d.textureDesignSize().height);
    }
}

TEST_F(DirectorViewTest, WithoutARendererNothingIsDrawnAndNobodyAsks) {
    Director& d = Director::instance();
    ASSERT_NE(d.renderer(), nullptr);
    EXPECT_NE(dynamic_cast<NullRenderer*>(d.renderer()), nullptr);
    EXPECT_FALSE(Stage::instance().hasRenderer());

    Scene* scene = Scene::create();
    d.runWithScene(scene);
    RenderTexture* rt = RenderTexture::create(20, 10);
    scene->addChild(rt);
    rt->beginWithClear(1, 0, 0, 1);
    rt->visitNode(Sprite::create());
    rt->end();
    d.drawScene();
    d.mainLoop(1.0 / 60);
    // The clear writes the offscreen pixels itself; nothing else touched them.
    EXPECT_EQ(rt->pixelAt(0, 0), 0xffff0000u);

    d.setRenderer(std::make_unique<PixmanRenderer>());
    EXPECT_TRUE(Stage::instance().hasRenderer());
    d.setRenderer(nullptr);
    EXPECT_NE(dynamic_cast<NullRenderer*>(d.renderer()), nullptr);
    EXPECT_FALSE(Stage::instance().hasRenderer());
}

TEST_F(DirectorViewTest, AResetLeavesNoViewAndNoStageBehind) {
    Director::instance().setFrameSize({1280, 1920});
    Stage::instance().scheduler();
    Director::reset();
    EXPECT_FALSE(Director::exists());
    EXPECT_FALSE(Stage::exists());
    EXPECT_EQ(TextureCache::storageScale(), (Vec2{1, 1}));

    Director& d = Director::instance();
    EXPECT_EQ(d.frameSize(), (Size{640, 960}));
    EXPECT_EQ(Stage::instance().contentScale(), 2.0f);
    EXPECT_EQ(Stage::instance().winSize(), (Size{320, 480}));
}

}  // namespace
}  // namespace tw::test
