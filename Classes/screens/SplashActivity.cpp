/*
 * Waits for a touch to end on the play picture, then starts the music and shows the title screen.
 * Each touch event passes through store_touch, which converts the raw position into this layer's
 * space and keeps it in touch_point; touchesEnded then tests that point against the picture's box.
 * The one scheduled callback just keeps the screen fit up to date.
 */
#include "screens/SplashActivity.h"

#include "screens/HelloWorld.h"
#include "shell/DesignSpace.h"
#include "shell/ScreenFit.h"
#include "kit/ZorImage.h"
#include "kit/ZorNavigation.h"
#include "kit/ZorSound.h"
#include "shell/demoClass.h"
#include "engine/app/Director.h"
#include "engine/base/StateRegistry.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"

namespace {
// The splash picture is drawn a tenth narrower than the design scale.
constexpr float kSplashWidthFactor = 0.9f;
constexpr float kPlayX = 398, kPlayY = 236;
constexpr float kMusicVolume = 0.2f;
}  // namespace

bool SplashActivity::init() {
    setKeypadEnabled(true);
    setTouchEnabled(true);

    win_size = page::window();
    demoClass::ZorPromotion_HideMoreButton();

    scale_x = page::scaleX();
    scale_y = page::scaleY();

    splash_picture = page::picture(this, "splash_brimtaro_portarit.png", page::kWidth / 2, page::kHeight / 2);
    splash_picture->setExtendsToMargins(true);
    // Replaces only the horizontal scale, so the picture keeps the height it was made with. With a
    // scale_x of 0.5 the width is drawn at 0.45.
    splash_picture->applyScaleX(kSplashWidthFactor * scale_x);

    play_picture = page::picture(this, "play_portrait.png", kPlayX, kPlayY);

    schedule(tw::scheduleSelector(&SplashActivity::ScaleMyViewBottomAds));
    inspect();
    return true;
}

void SplashActivity::inspect() {
    auto& registry = tw::StateRegistry::instance();
    registry.setClassName(this, "SplashActivity");
    registry.watchNode(this, "splash_picture", &splash_picture);
    registry.watchNode(this, "play_picture", &play_picture);
    registry.watchFloat(this, "win_size.width", &win_size.width);
    registry.watchFloat(this, "win_size.height", &win_size.height);
    registry.watchFloat(this, "touch_point.x", &touch_point.x);
    registry.watchFloat(this, "touch_point.y", &touch_point.y);
    registry.watchFloat(this, "scale_x", &scale_x);
    registry.watchFloat(this, "scale_y", &scale_y);
}

void SplashActivity::store_touch(const tw::TouchSet& touches) {
    // An empty set leaves touch_point as it was.
    if (touches.empty()) return;
    tw::Touch* touch = *touches.begin();
    // View coordinates become GL ones, with y counted from the bottom, and then layer ones. That
    // is the space boundingBox gives a child's box in, so the two can be compared directly.
    tw::Point gl = tw::Director::instance().convertToGL(touch->viewLocation());
    touch_point = convertToNodeSpace(gl);
}

void SplashActivity::touchesBegan(const tw::TouchSet& touches, tw::TouchEvent*) { store_touch(touches); }

void SplashActivity::touchesMoved(const tw::TouchSet& touches, tw::TouchEvent*) { store_touch(touches); }

void SplashActivity::touchesEnded(const tw::TouchSet& touches, tw::TouchEvent*) {
    store_touch(touches);
    // Only the lifting point counts: a touch that began elsewhere and slid onto the picture opens
    // the title, and one that slid off it does not.
    if (play_picture && play_picture->boundingBox().containsPoint(touch_point)) {
        ZorSound::playMusic("BGM.mp3", true);
        ZorSound::applyMusicVolume(kMusicVolume);
        open_title_screen();
        tw::logInfo("method called");
    }
    tw::logInfo("ccp(POSX*%2.0f,POSY*%2.0f)", touch_point.x, touch_point.y);
}

void SplashActivity::open_title_screen() { ZorNavigation::presentView(HelloWorld::scene()); }

void SplashActivity::keyBackClicked() { demoClass::getInstance(); }

void SplashActivity::ScaleMyViewBottomAds(float) { screenFitUpdate(this); }
