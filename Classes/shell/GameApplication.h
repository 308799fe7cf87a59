#pragma once
// The game's application object: exactly one per process, made by the host (or by the
// renderer-init entry on the first surface) and kept until the process ends.
#include <memory>

#include "engine/app/Application.h"

class GameApplication : public tw::Application {
public:
    ~GameApplication() override;
    // Globals to their launch values, the window and frame rate, the splash screen.
    // Cannot fail: always true.
    bool applicationDidFinishLaunching() override;
    // Stops the animation loop, pauses the music and every effect.
    void applicationDidEnterBackground() override;
    // Starts the loop again and resumes the music and the effects.
    void applicationWillEnterForeground() override;
};

// Owned by the caller. The hosts make the game's one application through this.
std::unique_ptr<tw::Application> createGameApplication();
