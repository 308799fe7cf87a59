// What the game keeps between screens hears the kit: a scrolling-menu tap that fires an
// item leaves its window point in getposX/getposY, where new stickers are dropped.
#include "SceneFixture.h"
#include "kit/ui/ZorButtonImage.h"
#include "kit/ui/ZorScrollview.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace scenes::test {
namespace {

class Strip : public tw::Layer {
public:
    static Strip* create() {
        auto* s = new Strip();
        s->autorelease();
        return s;
    }
    void pressed(tw::Node*) { ++fired; }
    int fired = 0;
};

TEST_F(SceneTest, AScrollingMenuTapLeavesItsPointInTheGlobals) {
    tw::Scene* scene = tw::Scene::create();
    Strip* strip = Strip::create();
    scene->addChild(strip);
    ZorButtonImage* item = ZorButtonImage::imageAdd("LOCK.png", "LOCK.png", strip, &Strip::pressed);
    strip->addChild(ZorScrollingMenu::create(item, nullptr));
    show(scene);

    // The menu sits at the window centre: (160, 240) in window points is page (384, 512).
    touch(tw::TouchPhase::Began, 384, 512);
    frames(1);
    touch(tw::TouchPhase::Moved, 390, 512);
    touch(tw::TouchPhase::Ended, 386, 510);
    EXPECT_EQ(strip->fired, 1);
    const tw::Vec2 release = at(386, 510);
    EXPECT_FLOAT_EQ(getposX, release.x);
    EXPECT_FLOAT_EQ(getposY, release.y);
}

}  // namespace
}  // namespace scenes::test
