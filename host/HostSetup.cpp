/*
 * Hands the parsed command line to the game's process-wide services; an empty assets folder or
 * settings path leaves that service as it was.
 */
#include "host/HostSetup.h"

#include "engine/app/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/platform/Language.h"
#include "engine/platform/Settings.h"

namespace tw {

void applyHostOptions(const HostOptions& options) {
    setHostOptions(options);
    if (!options.assetsDir.empty()) FileUtils::instance().setAssetRoot(options.assetsDir);
    Language::setOverride(options.language);
    if (!options.settingsFile.empty()) Settings::useFile(options.settingsFile);
    Director::instance().setFrameSize(options.frame);
}

}  // namespace tw
