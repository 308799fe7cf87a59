#pragma once
// The engine fixture with the generated asset pack on the search path; the fresh world
// empties the picture and frame caches, so each kit test loads what it shows.
#include "engine/base/FileUtils.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrameCache.h"
#include "support/EngineFixture.h"

namespace kit::test {

class KitTest : public tw::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        tw::FileUtils::instance().setAssetRoot(TW_ASSET_DIR);
    }
    // One finger (id 1) in window points.
    void touch(tw::TouchPhase phase, float x, float y) {
        tw::Director::instance().touchDispatcher().handleTouchesInPoints(phase, {1}, {{x, y}});
    }
};

}  // namespace kit::test
