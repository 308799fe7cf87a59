// A scene whose replacement has been asked for is frozen until it has left the stage: no
// schedule of it runs (a delayed move due on the very frame is dropped), no action of it
// steps, no key or touch reaches it; the replacement asked for last is the one shown. A
// transition's outgoing scene stays frozen while the incoming one plays and hears the
// keys, and a replacement asked for on the transition's last frame beats its hand-over.
#include <functional>
#include <memory>

#include "engine/actions/Actions.h"
#include "engine/app/Director.h"
#include "engine/app/TransitionScene.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Stage.h"
#include "support/EngineFixture.h"

namespace tw::test {
namespace {

struct Heard {
    int ticks = 0;    // a schedule every frame
    int keys = 0;     // back keys
    int touches = 0;  // touches began
};

// A layer that counts what reaches it, turns by an action and, when told, asks for a
// scene from a timer or from the back key.
class Listener : public Layer {
public:
    static Listener* create(std::shared_ptr<Heard> heard) {
        auto* l = new Listener(std::move(heard));
        l->setTouchEnabled(true);
        l->setKeypadEnabled(true);
        l->schedule(scheduleSelector(&Listener::tick));
        l->runAction(RepeatForever::create(RotateBy::create(1, 60)));
        l->autorelease();
        return l;
    }
    // `fn` runs on the frame `frames` from now, from a one-shot timer.
    void after(int frames, std::function<void()> fn) {
        later_ = std::move(fn);
        scheduleOnce(scheduleSelector(&Listener::fire), frames / 60.0f);
    }
    void tick(float) { ++heard_->ticks; }
    void fire(float) { later_(); }
    void keyBackClicked() override {
        ++heard_->keys;
        if (onBack) onBack();
    }
    void touchesBegan(const TouchSet&, TouchEvent*) override { ++heard_->touches; }
    std::function<void()> onBack;

private:
    explicit Listener(std::shared_ptr<Heard> heard) : heard_(std::move(heard)) {}
    std::shared_ptr<Heard> heard_;
    std::function<void()> later_;
};

class FrozenScenesTest : public EngineTest {
protected:
    // A scene of one listener.
    Scene* sceneOf(std::shared_ptr<Heard> heard, Listener** layer = nullptr) {
        Scene* s = Scene::create();
        Listener* l = Listener::create(std::move(heard));
        s->addChild(l);
        if (layer) *layer = l;
        return s;
    }
    void back() { Director::instance().keypadDispatcher().dispatchBackKey(); }
    void touch() {
        auto& d = Director::instance().touchDispatcher();
        d.handleTouchesInPoints(TouchPhase::Began, {1}, {{160, 240}});
        d.handleTouchesInPoints(TouchPhase::Ended, {1}, {{160, 240}});
    }
    Scene* running() const { return Director::instance().runningScene(); }
};

TEST_F(FrozenScenesTest, AfterTheBackKeyTheOldScenesDueMoveKeysAndTouchesAreDropped) {
    auto old = std::make_shared<Heard>(), late = std::make_shared<Heard>(), home = std::make_shared<Heard>();
    Listener* layer = nullptr;
    Scene* homeScene = nullptr;
    Director::instance().replaceScene(sceneOf(old, &layer));
    frames(1);
    // Kept to look at after its scene has gone.
    layer->retain();
    Scene* lateScene = sceneOf(late);
    lateScene->retain();
    // The scene's delayed move is due on the next frame; the back key comes first.
    layer->after(2, [&] { Director::instance().replaceScene(lateScene); });
    layer->onBack = [&] { Director::instance().replaceScene(homeScene = sceneOf(home)); };
    frames(1);
    const int ticks = old->ticks;
    const float turned = layer->rotation();

    back();
    EXPECT_EQ(old->keys, 1);
    EXPECT_TRUE(Stage::instance().frozenScenes().holds(layer));
    // The same scene hears no second key and no touch while it waits to go.
    back();
    touch();
    EXPECT_EQ(old->keys, 1);
    EXPECT_EQ(old->touches, 0);

    frames(1);
    EXPECT_EQ(old->ticks, ticks) << "a schedule of the frozen scene ran";
    EXPECT_FLOAT_EQ(layer->rotation(), turned) << "an action of the frozen scene stepped";
    frames(30);
    EXPECT_EQ(running(), homeScene) << "the scene's delayed move came after the back key";
    EXPECT_EQ(late->ticks, 0);
    EXPECT_GT(home->ticks, 0);
    EXPECT_FALSE(Stage::instance().frozenScenes().holds(running()));
    back();
    EXPECT_EQ(home->keys, 1);
    lateScene->release();
    layer->release();
}

TEST_F(FrozenScenesTest, ACallbackThatAsksForASceneFreezesTheRestOfItsSceneThatFrame) {
    auto old = std::make_shared<Heard>(), first = std::make_shared<Heard>(), second = std::make_shared<Heard>();
    Scene* s = Scene::create();
    Listener* a = Listener::create(old);
    Listener* b = Listener::create(old);
    s->addChild(a);
    s->addChild(b);
    Director::instance().replaceScene(s);
    frames(1);
    // Both are due on the same frame: the first one's wins, the second never runs.
    a->after(3, [&] { Director::instance().replaceScene(sceneOf(first)); });
    b->after(3, [&] { Director::instance().replaceScene(sceneOf(second)); });
    frames(4);
    EXPECT_GT(first->ticks, 0);
    EXPECT_EQ(second->ticks, 0);
}

TEST_F(FrozenScenesTest, ATransitionsOutgoingSceneIsFrozenAndBackOnItsLastFrameBeatsItsHandOver) {
    auto out = std::make_shared<Heard>(), in = std::make_shared<Heard>(), home = std::make_shared<Heard>();
    Listener* outLayer = nullptr;
    Listener* inLayer = nullptr;
    Director::instance().replaceScene(sceneOf(out, &outLayer));
    frames(1);
    outLayer->onBack = [&] { ADD_FAILURE() << "the outgoing scene heard the key"; };
    Scene* incoming = sceneOf(in, &inLayer);
    Scene* homeScene = nullptr;
    inLayer->onBack = [&] { Director::instance().replaceScene(homeScene = sceneOf(home)); };
    Director::instance().replaceScene(TransitionScene::create(0.5f, incoming));  // 30 frames
    frames(1);
    ASSERT_NE(dynamic_cast<TransitionScene*>(running()), nullptr);

    // Mid-way: the outgoing scene stands still, the incoming one plays.
    const int outTicks = out->ticks, inTicks = in->ticks;
    const float turned = outLayer->rotation();
    frames(29);
    ASSERT_NEAR(dynamic_cast<TransitionScene*>(running())->elapsed() * 60, 29, 1e-3);
    EXPECT_EQ(out->ticks, outTicks);
    EXPECT_FLOAT_EQ(outLayer->rotation(), turned);
    EXPECT_EQ(in->ticks, inTicks + 29);

    // The next frame would hand over to the incoming scene; the back key came first.
    back();
    EXPECT_EQ(out->keys, 0);
    EXPECT_EQ(in->keys, 1);
    frames(1);
    EXPECT_EQ(running(), homeScene) << "the transition handed over after the back key";
    EXPECT_EQ(in->ticks, inTicks + 29) << "the incoming scene played on after the back key";
    frames(5);
    EXPECT_EQ(running(), homeScene);
    EXPECT_GT(home->ticks, 0);
}

}  // namespace
}  // namespace tw::test
