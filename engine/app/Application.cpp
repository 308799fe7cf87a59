/*
 * Keeps the registered application in a file-level pointer and turns the host's background and
 * foreground reports into calls on the director and the audio player.
 */
#include "engine/app/Application.h"

#include "engine/app/Director.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/base/Log.h"

namespace tw {
namespace {
Application* g_application = nullptr;
}

Application::Application() {
    if (g_application) {
        TW_ASSERT(false, "a second application was created; the first one stays in charge");
        return;
    }
    g_application = this;
}

Application::~Application() {
    // An instance that was refused registration leaves the pointer alone, so destroying it does
    // not unregister the first one.
    if (g_application == this) g_application = nullptr;
}

Application* Application::instance() { return g_application; }

bool Application::run() { return applicationDidFinishLaunching(); }

void Application::applicationDidEnterBackground() {
    Director::instance().stopAnimation();
    AudioPlayer::instance().pauseMusic();
    AudioPlayer::instance().pauseAllEffects();
}

void Application::applicationWillEnterForeground() {
    Director::instance().startAnimation();
    AudioPlayer::instance().resumeMusic();
    AudioPlayer::instance().resumeAllEffects();
}

}  // namespace tw
