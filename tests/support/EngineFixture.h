#pragma once
// The fresh world with a director on the simulated clock at 640 x 960 running an empty
// scene, and the autorelease pool drained between frames as the real loop does.
#include "engine/app/Director.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "support/FreshWorld.h"

namespace tw::test {

class EngineTest : public FreshWorld {
protected:
    void SetUp() override {
        FreshWorld::SetUp();
        Director::instance().setFrameSize({640, 960});
        scene_ = Scene::create();
        Director::instance().runWithScene(scene_);
        AutoreleasePool::instance().drain();
    }
    // Advances n frames of exactly 1/60 s.
    void frames(int n) {
        for (int i = 0; i < n; ++i) Director::instance().mainLoop(1.0 / 60);
    }
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
    Scene* scene() const { return scene_; }

    Scene* scene_ = nullptr;
};

}  // namespace tw::test
