// What a frame of a busy screen costs the action manager and the scheduler: a thousand
// nodes moving and scaling, and a thousand per-frame callbacks. Goal: well under a
// millisecond each.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/actions/Actions.h"
#include "engine/app/Director.h"
#include "engine/scene/Scheduler.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

using namespace tw;

constexpr int kNodes = 1000;
constexpr float kFrame = 1.0f / 60;

class Ticker : public Node {
public:
    static Ticker* create() {
        auto* t = new Ticker();
        t->autorelease();
        return t;
    }
    void tick(float dt) { total += dt; }
    float total = 0;
};

// A running scene to hold the nodes; torn down with the director when the run ends.
Scene* freshStage() {
    setLogEcho(false);
    Director::reset();
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    return scene;
}

void BM_ThousandActions(benchmark::State& state) {
    Scene* scene = freshStage();
    for (int i = 0; i < kNodes; ++i) {
        Node* n = Node::create();
        n->setPosition(float(i % 40) * 8, float(i / 40) * 8);
        scene->addChild(n);
        // Staggered so that parts start and stop on different frames.
        n->runAction(RepeatForever::create(Sequence::create({
            DelayTime::create(float(i % 7) / 60),
            MoveBy::create(0.4f, {12, 6}),
            ScaleTo::create(0.3f, 1.4f),
            EaseBackOut::create(MoveBy::create(0.4f, {-12, -6})),
            ScaleTo::create(0.3f, 1.0f),
        })));
    }
    AutoreleasePool::instance().drain();
    ActionManager& actions = Director::instance().actionManager();
    for (auto _ : state) {
        actions.update(kFrame);
        benchmark::ClobberMemory();
    }
    state.counters["actions"] = double(actions.totalActions());
    Director::reset();
}
BENCHMARK(BM_ThousandActions)->Unit(benchmark::kMicrosecond);

void BM_ThousandCallbacks(benchmark::State& state) {
    Scene* scene = freshStage();
    std::vector<Ticker*> tickers;
    for (int i = 0; i < kNodes; ++i) {
        Ticker* t = Ticker::create();
        scene->addChild(t);
        t->schedule(scheduleSelector(&Ticker::tick));
        tickers.push_back(t);
    }
    AutoreleasePool::instance().drain();
    Scheduler& scheduler = Director::instance().scheduler();
    for (auto _ : state) {
        scheduler.update(kFrame);
        benchmark::ClobberMemory();
    }
    state.counters["callbacks"] = double(scheduler.timerCount());
    benchmark::DoNotOptimize(tickers.front()->total);
    Director::reset();
}
BENCHMARK(BM_ThousandCallbacks)->Unit(benchmark::kMicrosecond);

}  // namespace
