// Driver script lines, played by the real driver against the real game on the
// placeholder pack. Inputs that would write files (`shot`) or ask for long runs (a
// wait past 5 s, more than 300 frames or drag moves) are passed over: the limits
// themselves are the driver's tests' business, and a fuzzer must stay fast.
#include <charconv>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

#include "engine/app/Director.h"
#include "engine/app/HostOptions.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/base/Log.h"
#include "host/Driver.h"
#include "shell/GameApplication.h"

using namespace tw;

namespace {

bool worthPlaying(const std::string& script) {
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string cmd, w;
        words >> cmd;
        if (cmd == "shot") return false;
        const double cap = cmd == "wait" ? 5 : (cmd == "frames" || cmd == "drag") ? 300 : 1e300;
        while (words >> w) {
            double v = 0;
            auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
            if (ec == std::errc() && !(std::fabs(v) <= cap)) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<Application> app = createGameApplication();
    const std::string script(reinterpret_cast<const char*>(data), size);
    if (size > 4096 || !worthPlaying(script)) return 0;
    setLogEcho(false);
    HostOptions options;
    options.headless = true;
    options.scriptPath = "-";
    options.assetsDir = TW_ASSET_DIR;
    options.frame = {160, 240};
    options.settingsFile = "/tmp/tw-fuzz-" + std::to_string(getpid()) + "-script-settings.xml";
    std::istringstream in(script);
    std::ostringstream out, err;
    runDriver(options, *app, in, out, err);
    Director::reset();
    AudioPlayer::setInstance(nullptr);
    return 0;
}
