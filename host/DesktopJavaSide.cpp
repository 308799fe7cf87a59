/*
 * Installs a callback that answers one Java call, getInstance on the game activity class, by
 * putting SDL_QUIT in SDL's event queue; other calls are ignored, and an empty callback takes its
 * place afterwards.
 */
#include "host/DesktopJavaSide.h"

#include <SDL.h>

#include "engine/base/Log.h"
#include "engine/platform/jni/JniSupport.h"
#include "shell/demoClass.h"

namespace tw {

void playJavaSideOnDesktop() {
    Jni::setJavaStandIn([](const std::string& classPath, const std::string& method) {
        if (classPath != kGameActivityClass || method != "getInstance") return;
        logInfo("Window: the back key on a root screen leaves the game");
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
}

void stopPlayingJavaSide() { Jni::setJavaStandIn({}); }

}  // namespace tw
