/*
 * Passes the host's options on to the engine's shared objects, and later surface changes to the
 * director and the host hooks.
 */
#include "host/HostSetup.h"

#include "engine/app/Director.h"
#include "engine/app/HostHooks.h"
#include "engine/base/Log.h"
#include "engine/base/FileUtils.h"
#include "engine/platform/Language.h"
#include "engine/platform/Settings.h"

namespace tw {

void applyHostOptions(const HostOptions& options) {
    setHostOptions(options);
    // An empty path leaves the current asset root alone, and likewise the settings file below;
    // language and frame size are applied every time.
    if (!options.assetsDir.empty()) FileUtils::instance().setAssetRoot(options.assetsDir);
    Language::setOverride(options.language);
    if (!options.settingsFile.empty()) Settings::useFile(options.settingsFile);
    Director::instance().setFrameSize(options.frame);
}

void changeSurface(int width, int height) {
    if (width <= 0 || height <= 0) {
        logError("Host: a %dx%d surface cannot be drawn on; the frame stays as it was", width, height);
        return;
    }
    // The frame changes first, so code run by the hook already finds the new size.
    Director::instance().setFrameSize({static_cast<float>(width), static_cast<float>(height)});
    HostHooks::instance().surfaceCreated(width, height);
}

}  // namespace tw
