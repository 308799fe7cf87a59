/*
 * Drives layers through the director's own touch and keypad dispatchers, and through its scene
 * drawing, and checks what comes out the other end. The input tests put ProbeLayers on the stage,
 * send taps or key presses, then compare the fixture's whole log, so a missing call, an extra one
 * or a wrong order fails alike. The drawing tests hand the director a QuadRecorder as its
 * renderer, draw the scene and inspect the quads it captured.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Layer.h"
#include "support/EngineFixture.h"

namespace tw::test {
namespace {

// Records what reaches it, in either touch mode, and the keys.
class ProbeLayer : public Layer {
public:
    // The log is held by reference and shared by the probes of a test, which is what puts their
    // calls in one order; it must outlive every callback.
    static ProbeLayer* create(std::vector<std::string>& log, std::string name) {
        auto* l = new ProbeLayer(log, std::move(name));
        l->autorelease();
        return l;
    }
    // Returning true claims the touch, which is why the one-by-one test also sees an ended line.
    bool touchBegan(Touch*, TouchEvent*) override {
        log_.push_back(name_ + ":began");
        return true;
    }
    void touchEnded(Touch*, TouchEvent*) override { log_.push_back(name_ + ":ended"); }
    // The x of the first touch, cut to a whole number, labels the line: tap(2, 0) logs "@2". Tests
    // give each tap its own x to tell which ones arrived.
    void touchesBegan(const TouchSet& s, TouchEvent*) override {
        log_.push_back(name_ + ":touches-began@" + std::to_string(static_cast<int>(s.first()->location().x)));
    }
    void keyBackClicked() override {
        // Logged before onBack runs, so the line stands even when the callback rearranges the
        // stage.
        log_.push_back(name_ + ":back");
        if (onBack) onBack();
    }
    void keyMenuClicked() override { log_.push_back(name_ + ":menu"); }
    std::function<void()> onBack;

private:
    ProbeLayer(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    std::vector<std::string>& log_;
    std::string name_;
};

class LayerTest : public EngineTest {
protected:
    TouchDispatcher& td() { return Director::instance().touchDispatcher(); }
    KeypadDispatcher& keys() { return Director::instance().keypadDispatcher(); }
    // Both phases carry id 1, so the end belongs to the touch that began. A probe in set mode logs
    // one line per tap, as it overrides only the began call.
    void tap(float x, float y) {
        td().handleTouchesInPoints(TouchPhase::Began, {1}, {{x, y}});
        td().handleTouchesInPoints(TouchPhase::Ended, {1}, {{x, y}});
    }
    std::vector<std::string> log;
};

TEST_F(LayerTest, CoversTheWindowFromItsCorner) {
    Layer* l = Layer::create();
    EXPECT_EQ(l->contentSize(), Size(320, 480));
    EXPECT_EQ(l->anchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(l->isIgnoreAnchorPointForPosition());
    // The anchor is the centre, but it is ignored for placing; if it counted, the box would start
    // at (-160, -240).
    EXPECT_EQ(l->boundingBox(), Rect(0, 0, 320, 480));
    EXPECT_STREQ(l->typeName(), "layer");
}

TEST_F(LayerTest, HearsTouchesOnlyWhileEnabledAndOnTheStage) {
    ProbeLayer* l = ProbeLayer::create(log, "l");
    l->setTouchEnabled(true);
    tap(1, 0);  // not on the stage yet
    scene()->addChild(l);
    // A layer is a receiver of both kinds, so the cast picks the registration being asked about.
    EXPECT_TRUE(td().isRegistered(static_cast<AllAtOnceTouchReceiver*>(l)));
    tap(2, 0);
    l->setTouchEnabled(false);  // at once, while on the stage
    tap(3, 0);
    l->setTouchEnabled(true);
    tap(4, 0);
    // The extra reference keeps the layer alive while no parent holds it; it is given back once
    // the scene has it again.
    l->retain();
    l->removeFromParent();  // leaving the stage unregisters
    tap(5, 0);
    EXPECT_FALSE(td().isRegistered(static_cast<AllAtOnceTouchReceiver*>(l)));
    EXPECT_TRUE(l->isTouchEnabled());  // and entering again registers again
    scene()->addChild(l);
    l->release();
    tap(6, 0);
    // Taps 1, 3 and 5 are absent: before the stage, while disabled, and after removal.
    EXPECT_EQ(log, (std::vector<std::string>{"l:touches-began@2", "l:touches-began@4", "l:touches-began@6"}));
}

TEST_F(LayerTest, OneByOneModeRegistersAsATargetedReceiverAtItsPriority) {
    ProbeLayer* strip = ProbeLayer::create(log, "strip");
    strip->setTouchMode(TouchMode::OneByOne);
    strip->setTouchPriority(-150);
    strip->setSwallowsTouches(false);
    strip->setTouchEnabled(true);
    ProbeLayer* back = ProbeLayer::create(log, "back");
    back->setTouchEnabled(true);
    scene()->addChild(back);
    scene()->addChild(strip);
    EXPECT_TRUE(td().isRegistered(static_cast<TargetedTouchReceiver*>(strip)));
    EXPECT_FALSE(td().isRegistered(static_cast<AllAtOnceTouchReceiver*>(strip)));
    tap(7, 0);
    // Swallowing again re-registers: the set layer behind no longer hears it.
    strip->setSwallowsTouches(true);
    tap(8, 0);
    // The first tap reaches both layers, the strip first although it was added last; the second
    // stops at the strip.
    EXPECT_EQ(log, (std::vector<std::string>{"strip:began", "back:touches-began@7", "strip:ended",
                                             "strip:began", "strip:ended"}));
}

TEST_F(LayerTest, TheBackKeyReachesEveryKeypadLayerOnTheStage) {
    ProbeLayer* a = ProbeLayer::create(log, "a");
    ProbeLayer* b = ProbeLayer::create(log, "b");
    ProbeLayer* off = ProbeLayer::create(log, "off");
    ProbeLayer* away = ProbeLayer::create(log, "away");
    a->setKeypadEnabled(true);
    b->setKeypadEnabled(true);
    away->setKeypadEnabled(true);  // never added to the stage
    scene()->addChild(a);
    scene()->addChild(off);
    scene()->addChild(b);
    keys().dispatchBackKey();
    keys().dispatchMenuKey();
    EXPECT_EQ(log, (std::vector<std::string>{"a:back", "b:back", "a:menu", "b:menu"}));

    // A back key that replaces what is on screen: the first layer takes the second off
    // the stage (and itself off the keypad) mid-delivery; neither is called again.
    log.clear();
    a->onBack = [&] {
        b->removeFromParent();
        a->setKeypadEnabled(false);
    };
    keys().dispatchBackKey();
    keys().dispatchBackKey();
    EXPECT_EQ(log, (std::vector<std::string>{"a:back"}));
}

// Captures quads instead of painting them. beginFrame does not empty the list, so quads pile up
// over frames until a test clears it.
class QuadRecorder : public Renderer {
public:
    void beginFrame() override {}
    void endFrame() override {}
    void drawQuad(const Quad& q) override { quads.push_back(q); }
    void pushTarget(RenderTarget*) override {}
    void popTarget() override {}
    void clear(Color4F) override {}
    void setColorMask(bool, bool, bool, bool) override {}
    std::vector<Quad> quads;
};

TEST_F(LayerTest, AColourLayerDrawsOneSolidQuadOfItsColourOpacityAndSize) {
    auto rec = std::make_unique<QuadRecorder>();
    // Taken before the move, since the director owns the recorder afterwards.
    QuadRecorder* quads = rec.get();
    Director::instance().setRenderer(std::move(rec));
    ColorLayer* full = ColorLayer::create(Color4B{10, 20, 30, 128});
    ColorLayer* small = ColorLayer::create(Color4B{255, 0, 0, 255}, 50, 40);
    small->setPosition(100, 200);
    small->setBlendFunc({gl::ONE, gl::ONE});
    scene()->addChild(full);
    scene()->addChild(small);
    EXPECT_EQ(full->contentSize(), Size(320, 480));
    EXPECT_STREQ(full->typeName(), "color_layer");
    Director::instance().drawScene();
    ASSERT_EQ(quads->quads.size(), 2u);
    const Quad& a = quads->quads[0];
    EXPECT_EQ(a.texture, nullptr);
    EXPECT_EQ(a.size, Size(320, 480));
    EXPECT_EQ(a.color, (Color3B{10, 20, 30}));
    EXPECT_EQ(a.opacity, 128);
    EXPECT_EQ(a.transform.apply({0, 0}), Vec2(0, 0));
    const Quad& b = quads->quads[1];
    EXPECT_EQ(b.size, Size(50, 40));
    // The position places the lower-left corner: (100, 200) + (50, 40) = (150, 240). Centred on
    // its anchor, the corner would land at (125, 220).
    EXPECT_EQ(b.transform.apply({50, 40}), Vec2(150, 240));
    EXPECT_EQ(b.blend, (BlendFunc{gl::ONE, gl::ONE}));
}

TEST_F(LayerTest, APutAwayNodeIsPassedByWithItsChildrenAndKeepsAllElse) {
    auto rec = std::make_unique<QuadRecorder>();
    QuadRecorder* quads = rec.get();
    Director::instance().setRenderer(std::move(rec));
    ColorLayer* away = ColorLayer::create(Color4B{255, 0, 0, 255}, 50, 40);
    // The child would draw a quad of its own, so a parent skipped without its children would still
    // leave two quads.
    away->addChild(ColorLayer::create(Color4B{0, 255, 0, 255}, 10, 10));
    ColorLayer* kept = ColorLayer::create(Color4B{0, 0, 255, 255}, 20, 20);
    scene()->addChild(away);
    scene()->addChild(kept);
    away->setPutAway(true);
    EXPECT_TRUE(away->isVisible());
    EXPECT_FALSE(away->isDrawn());
    Director::instance().drawScene();
    ASSERT_EQ(quads->quads.size(), 1u);
    EXPECT_EQ(quads->quads[0].color, (Color3B{0, 0, 255}));
    away->setPutAway(false);
    quads->quads.clear();
    Director::instance().drawScene();
    // The layer, its child and the kept one; the earlier frame's quad was cleared so as not to
    // make four.
    EXPECT_EQ(quads->quads.size(), 3u);
}

}  // namespace
}  // namespace tw::test
