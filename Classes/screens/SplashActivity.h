#pragma once
// The first screen: the maker's splash picture with a play picture on top. It waits,
// without any timer, for a touch that ends on the play picture; that starts the music and
// opens the title screen. A plain layer, not a gesture layer: it reads raw touches.
#include "shell/SceneMaker.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

class ZorImage;

class SplashActivity : public tw::Layer {
public:
    // Autoreleased: a scene holding one new SplashActivity.
    static tw::Scene* scene() { return SceneMaker::scene<SplashActivity>(); }
    // Autoreleased; null only when the layer cannot be set up.
    static SplashActivity* create() { return SceneMaker::create<SplashActivity>(); }

    void touchesBegan(const tw::TouchSet& touches, tw::TouchEvent* event) override;
    void touchesMoved(const tw::TouchSet& touches, tw::TouchEvent* event) override;
    void touchesEnded(const tw::TouchSet& touches, tw::TouchEvent* event) override;
    // The host decides what the back key does here; the splash stays.
    void keyBackClicked() override;

    // The per-frame squeeze check. There is no init half: the splash starts unsqueezed
    // whatever the host asked for before it existed.
    void ScaleMyViewBottomAds(float dt);

    tw::Size win_size;
    ZorImage* splash_picture = nullptr;
    ZorImage* play_picture = nullptr;
    tw::Point touch_point;
    float scale_x = 0;
    float scale_y = 0;

protected:
    friend struct SceneMaker;
    SplashActivity() = default;
    bool init();

private:
    // Where the touch is, in this layer's own space.
    void store_touch(const tw::TouchSet& touches);
    // The one place the splash leads on from.
    void open_title_screen();
    void inspect();
};
