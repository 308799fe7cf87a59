/*
 * Runs the title screen: init builds the pictures, and timers then animate them until a touch on
 * the play button leads to SelectionView. The stand, sound and play pictures start far to the
 * left, and button_entry slides them in half a second later. After that, tools_repeat starts a
 * round of hops every five seconds, with jump_step telling tools_action whose turn it is. Touches
 * are answered as the finger goes down; title_busy holds off taps on the title, and all_sound
 * keeps the sound choice.
 */
#include "screens/HelloWorld.h"

#include "shell/DesignSpace.h"
#include "shell/GameGlobals.h"
#include "shell/GoogleAnalytics.h"
#include "shell/ScreenFit.h"
#include "screens/SelectionView.h"
#include "kit/effects/ZorActionEffects.h"
#include "kit/actions/ZorEaseBackInOut.h"
#include "kit/actions/ZorEaseElasticIn.h"
#include "kit/actions/ZorEaseElasticOut.h"
#include "kit/ZorImage.h"
#include "kit/actions/ZorJumpBy.h"
#include "kit/actions/ZorMoveBy.h"
#include "kit/actions/ZorMoveTo.h"
#include "kit/ZorNavigation.h"
#include "kit/actions/ZorScaleTo.h"
#include "kit/actions/ZorSequence.h"
#include "kit/ZorSound.h"
#include "kit/ZorTimer.h"
#include "shell/demoClass.h"
#include "engine/app/Director.h"
#include "engine/base/StateRegistry.h"
#include "engine/base/Log.h"
#include "engine/platform/Language.h"

namespace {

struct TitleArt {
    const char* file;
    float x, y;
};

// x and y are the design coordinates of the picture's top centre, because init anchors it there.
// Languages without a case get the default picture.
TitleArt titleForLanguage(tw::LanguageType language) {
    switch (language) {
        case tw::LanguageType::Spanish: return {"mainscr_spanish.png", 384, 1062};
        case tw::LanguageType::Russian: return {"mainscr_russian.png", 384, 1112};
        case tw::LanguageType::Japanese: return {"mainscr_japanise.png", 364, 1012};
        default: return {"mainscr_tumblewick2.png", 384, 1012};
    }
}

constexpr float kTitleElasticPeriod = 0.3f;
constexpr float kButtonElasticPeriod = 1.0f;

// The same small hop the buttons of every front screen make.
void hopInPlace(tw::Node* node) {
    node->runAction(ZorEaseBackInOut::applyAction(ZorJumpBy::applyJump(1.0f, 0, 0, page::y(15), 1)));
}

}  // namespace

bool HelloWorld::init() {
    GoogleAnalytics* analytics = GoogleAnalytics::create();
    if (analytics) {
        addChild(analytics);
        analytics->call_google_analytics("HelloWorld");
    }

    setTouchEnabled(true);
    setKeypadEnabled(true);
    demoClass::ZorPromotion_ShowHomeScreenPopup(true);
    demoClass::ZorPromotion_ShowMoreButton();

    // Makes the title ignore taps from the start; title_set clears it 0.5 + 1.5 = 2 seconds later,
    // by way of button_entry.
    title_busy = 1;

    background = page::picture(this, "mainscr_bg.png", 384, 512);
    background->setExtendsToMargins(true);

    title_frame = page::picture(this, "mainscr_tumblewick3.png", 384, 1024);
    // The sign hangs from the top of the screen, whatever its shape: its cords go on up.
    title_frame->setExtendsToMargins(true);
    // Anchored at its top edge, the frame keeps that edge still while title_animation squashes it,
    // and only the lower part rises.
    title_frame->applyAnchorPoint(0.5f, 1.0f);

    const TitleArt art = titleForLanguage(tw::Language::current());
    title_picture = page::picture(this, art.file, art.x, art.y);
    title_picture->applyAnchorPoint(0.5f, 1.0f);

    title_animation(2.0f);

    // This and the next three pictures wait at x -500, at the heights button_entry uses later, so
    // their entry is a purely sideways slide.
    sound_stand = page::picture(this, "mainscr_small-stand.png", -500, 400);
    sound_stand->applyScale(page::meanScale());

    // Both 3 and 1 mean sound on, and 3 is turned into 1 here. Only the picture is chosen; the
    // volumes are left alone.
    if (all_sound == 3 || all_sound == 1) {
        sound_button = page::picture(this, "mainscr_sound-onn.png", -500, 470);
        all_sound = 1;
    } else {
        sound_button = page::picture(this, "mainscr_sound-off.png", -500, 470);
    }
    sound_button->applyScale(page::meanScale());

    play_picture = page::picture(this, "mainscr_play1.png", -500, 350);
    play_picture->applyScale(page::meanScale());
    play_button = page::picture(this, "mainscr_play-2.png", -500, 450);
    play_button->applyScale(page::meanScale());

    ZorTimer::ZorScheduleOnce(this, &HelloWorld::button_entry, 0.5f);
    ZorTimer::ZorSchedule(this, &HelloWorld::tools_repeat, 5.0f);

    ScaleMyView_Init();
    ZorTimer::ZorSchedule(this, &HelloWorld::ScaleMyView);

    inspect();
    return true;
}

void HelloWorld::inspect() {
    auto& registry = tw::StateRegistry::instance();
    registry.setClassName(this, "HelloWorld");
    registry.watchNode(this, "background", &background);
    registry.watchNode(this, "title_picture", &title_picture);
    registry.watchNode(this, "title_frame", &title_frame);
    registry.watchNode(this, "play_button", &play_button);
    registry.watchNode(this, "play_picture", &play_picture);
    registry.watchNode(this, "sound_button", &sound_button);
    registry.watchNode(this, "sound_stand", &sound_stand);
    registry.watchInt(this, "jump_step", &jump_step);
    registry.watchInt(this, "title_busy", &title_busy);
    registry.watchFloat(this, "touch_point.x", &touch_point.x);
    registry.watchFloat(this, "touch_point.y", &touch_point.y);
}

// The frame squashes down and springs back while the name bobs up and settles.
void HelloWorld::title_animation(float half) {
    // half is the length of each leg, so 2.0 makes four seconds in all. The scales are absolute,
    // so the frame finishes at its full size whatever it started from.
    title_frame->applyAction(ZorSequence::applySequence(
        ZorEaseElasticIn::applyEaseElasticIn(ZorScaleTo::applyScale(half, page::scaleX(), 0.8f * page::scaleY()),
                                             kTitleElasticPeriod),
        ZorEaseElasticOut::applyEaseElasticOut(ZorScaleTo::applyScale(half, page::scaleX(), page::scaleY()),
                                               kTitleElasticPeriod)));
    // The moves are relative and cancel out, 40 up and 40 down, so a full run leaves the name at
    // its old height.
    title_picture->applyAction(ZorSequence::applySequence(
        ZorEaseElasticIn::applyEaseElasticIn(ZorMoveBy::applyMove(half, 0, page::y(40)), kTitleElasticPeriod),
        ZorEaseElasticOut::applyEaseElasticOut(ZorMoveBy::applyMove(half, 0, page::y(-40)), kTitleElasticPeriod)));
}

void HelloWorld::button_entry(float) {
    ZorSound::playEffect("tumblewick.mp3");
    ZorTimer::ZorScheduleOnce(this, &HelloWorld::title_set, 1.5f);
    auto slide = [](ZorImage* node, float seconds, float x, float y) {
        node->applyAction(
            ZorEaseElasticOut::applyEaseElasticOut(ZorMoveTo::applyMove(seconds, page::x(x), page::y(y)), kButtonElasticPeriod));
    };
    // The two pictures of a pair share a duration, which keeps them together on the way in; the
    // play pair takes 1.6 seconds and arrives after the sound pair's 1.2.
    slide(sound_stand, 1.2f, 600, 400);
    slide(sound_button, 1.2f, 600, 470);
    slide(play_picture, 1.6f, 370, 350);
    slide(play_button, 1.6f, 370, 450);
}

void HelloWorld::title_set(float) { title_busy = 0; }

void HelloWorld::tools_repeat(float) {
    // tools_action only counts up, so without this reset later rounds would carry on from the old
    // number and soon nothing would hop.
    jump_step = 0;
    ZorTimer::ZorSchedule(this, &HelloWorld::tools_action, 0.1f, 3, 0.1f);
}

void HelloWorld::tools_action(float) {
    // Steps 0 and 1 only count; the play pair hops at 2 and the sound pair at 3, so a full round
    // needs four calls.
    if (jump_step == 2) {
        hopInPlace(play_picture);
        hopInPlace(play_button);
    } else if (jump_step == 3) {
        hopInPlace(sound_stand);
        hopInPlace(sound_button);
    }
    ++jump_step;
}

void HelloWorld::xtTouchesBegan(const tw::TouchSet& touches, tw::TouchEvent*) {
    if (touches.size() == 0) return;
    // Only one touch of the set is looked at, and the first box that contains it wins: play, then
    // sound, then title.
    tw::Touch* touch = *touches.begin();
    touch_point = touch->location();
    // Hit boxes live in the layer's space, which the host's squeeze may have scaled.
    const tw::Point p = convertToNodeSpace(touch_point);

    if (play_button->boundingBox().containsPoint(p)) {
        ZorSound::playEffect("Play button.mp3");
        // Stops a second tap from starting another change of screen while the button wiggles; its
        // 0.5 + 0.5 seconds match the wait before play_call.
        setTouchEnabled(false);
        play_button->applyAction(
            ZorSequence::applySequence(ZorMoveBy::applyMove(0.5f, page::x(30), 0), ZorMoveBy::applyMove(0.5f, page::x(-30), 0)));
        ZorTimer::ZorScheduleOnce(this, &HelloWorld::play_call, 1.0f);
    } else if (sound_button->boundingBox().containsPoint(p)) {
        const bool turnOff = all_sound == 3 || all_sound == 1;
        ZorSound::playEffect("other button.mp3");
        ZorActionEffects::ZorEntryAction(sound_button, 0.1f, ActionEffectSquash);
        sound_button->applyScale(0);
        if (turnOff) {
            sound_button->imageChange("mainscr_sound-off.png");
            ZorSound::applyEffectsVolume(0);
            ZorSound::applyMusicVolume(0);
            all_sound = 0;
        } else {
            sound_button->imageChange("mainscr_sound-onn.png");
            // Fixed levels, effects at full and music at half: whatever was in force before the
            // sound was switched off is not restored.
            ZorSound::applyEffectsVolume(1.0f);
            ZorSound::applyMusicVolume(0.5f);
            all_sound = 1;
        }
    } else if (title_picture->boundingBox().containsPoint(p) && title_busy == 0) {
        // Further taps on the title do nothing until title_set clears this two seconds later.
        title_busy = 1;
        ZorSound::playEffect("tumblewick.mp3");
        title_animation(1.5f);
        ZorTimer::ZorScheduleOnce(this, &HelloWorld::title_set, 2.0f);
    }

    logTouchPoint(touch_point);
}

void HelloWorld::xtTouchesMoved(const tw::TouchSet& touches, tw::TouchEvent*) {
    if (touches.size() == 0) return;
    touch_point = (*touches.begin())->location();
    logTouchPoint(touch_point);
}

// A release only updates and logs touch_point, since the buttons act on touch down.
void HelloWorld::xtTouchesEnded(const tw::TouchSet& touches, tw::TouchEvent* event) {
    xtTouchesMoved(touches, event);
}

void HelloWorld::xtDoubleTapGesture(tw::Point) {
    // Logs the last stored touch_point; the gesture's own point is not used.
    logTouchPoint(touch_point);
}

// The first two screens leave the back key to the host.
void HelloWorld::keyBackClicked() { demoClass::getInstance(); }

void HelloWorld::play_call(float) {
    ZorNavigation::presentView(SelectionView::scene(), Dissolve, 0.3f);
}

void HelloWorld::ScaleMyView_Init() { screenFitInit(this); }
void HelloWorld::ScaleMyView(float) { screenFitUpdate(this); }
