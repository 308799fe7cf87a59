/*
 * Launches the game and follows the host into and out of the background. Launch registers the
 * globals and the host hooks, sets the starting values and the director, then runs the splash
 * scene. Backgrounding and foregrounding are mirror images that stop and restart the loop and the
 * sound, and destruction clears the host hooks.
 */
#include "shell/GameApplication.h"

#include "shell/AppEntryPoints.h"
#include "shell/GameGlobals.h"
#include "screens/SplashActivity.h"
#include "engine/app/Director.h"
#include "engine/app/HostHooks.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/scene/Scene.h"

GameApplication::~GameApplication() {
    // The hooks call into this application's game; nobody may reach them once it is gone.
    tw::HostHooks::instance().clear();
}

bool GameApplication::applicationDidFinishLaunching() {
    registerGameGlobals();
    registerHostEntryPoints();

    all_character = 1;
    all_sound = 3;
    // Phase 1 hides the wounds of a task whose entry is 5, so the entries must be cleared before
    // its screen is built.
    for (int i = 0; i < 5; ++i) {
        button_enable[i] = 0;
        button_enable2[i] = 0;
        button_enable3[i] = 0;
    }

    auto& director = tw::Director::instance();
    director.setProjection2D();
    director.setDesignResolution({320, 480}, tw::ResolutionPolicy::ShowAll);
    director.setAnimationInterval(1.0 / 60);

    tw::Scene* splash = SplashActivity::scene();
    tw::AudioPlayer::instance().setMusicVolume(0.5f);
    director.runWithScene(splash);
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    tw::Director::instance().stopAnimation();
    tw::AudioPlayer::instance().pauseMusic();
    tw::AudioPlayer::instance().pauseAllEffects();
}

void GameApplication::applicationWillEnterForeground() {
    tw::Director::instance().startAnimation();
    tw::AudioPlayer::instance().resumeMusic();
    tw::AudioPlayer::instance().resumeAllEffects();
}

std::unique_ptr<tw::Application> createGameApplication() { return std::make_unique<GameApplication>(); }
