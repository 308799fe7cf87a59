#pragma once
// A fresh engine per test: a new director on the simulated clock, a running scene,
// and the autorelease pool drained between frames as the real loop does.
#include <gtest/gtest.h>

#include "engine/app/Director.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"

namespace tw::test {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogEcho(false);
        Clock::reset();
        Director::reset();
        Director::instance().setFrameSize({640, 960});
        scene_ = Scene::create();
        Director::instance().runWithScene(scene_);
        AutoreleasePool::instance().drain();
    }
    void TearDown() override {
        Director::reset();
        setLogEcho(true);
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
