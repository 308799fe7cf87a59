#include "shell/AppEntryPoints.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <memory>

#include "shell/GameApplication.h"
#include "shell/GameGlobals.h"
#include "engine/app/Application.h"
#include "engine/app/Director.h"
#include "engine/app/HostHooks.h"
#include "engine/base/Log.h"
#include "engine/platform/MessageBox.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/platform/Settings.h"
#include "engine/platform/TaskQueue.h"
#include "engine/render/Renderer.h"

namespace {

constexpr const char* kAdFlagKey = "isAdColonyAdAvailable";

void storeAdFlag(const char* message, bool available) {
    tw::MessageBox::show(message, message);
    auto& settings = tw::Settings::instance();
    settings.setBool(kAdFlagKey, available);
    settings.flush();
}

}  // namespace

int parseSqueezeRequest(const std::string& text, bool* saturated) {
    if (saturated) *saturated = false;
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulated as a magnitude one past INT_MAX can hold INT_MIN's.
    const int64_t limit = negative ? -static_cast<int64_t>(INT_MIN) : INT_MAX;
    int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > limit) {
            value = limit;
            if (saturated) *saturated = true;
            // The rest of the digits cannot change a saturated value.
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
            break;
        }
    }
    return static_cast<int>(negative ? -value : value);
}

void ScaleMyView(const std::string& text) {
    // Parsed here, applied on the main thread so no scene ever sees half an update.
    bool saturated = false;
    const int n = parseSqueezeRequest(text, &saturated);
    std::string copy = text;
    tw::TaskQueue::instance().post([n, saturated, copy] {
        if (saturated)
            tw::logError("ScaleMyView: \"%s\" is beyond the range of a whole number; taken as %d", copy.c_str(), n);
        IsScaleWithAnimation = true;
        // Widened first: n + 1 must not overflow for the largest request.
        ScalePixels = static_cast<float>(static_cast<int64_t>(n) + 1);
        tw::logInfo("%d View Scale", n);
    });
}

void isAdColonyAdAvailable() {
    tw::TaskQueue::instance().post([] { storeAdFlag("AdColony ad Available", true); });
}

void AdColonyVideoShown() {
    tw::TaskQueue::instance().post([] { storeAdFlag("AdColony Video Compelte", false); });
}

void rendererInit(int width, int height) {
    auto& director = tw::Director::instance();
    if (!director.hasView()) {
        director.setFrameSize({static_cast<float>(width), static_cast<float>(height)});
        // Made once and kept for the life of the process.
        static std::unique_ptr<tw::Application> owned;
        tw::Application* app = tw::Application::instance();
        if (!app) {
            owned = createGameApplication();
            app = owned.get();
        }
        app->run();
        return;
    }
    // The context was lost and made again: scenes and game state are as they were, only
    // the drawing state starts over.
    tw::logInfo("Renderer: the drawing surface was created again (%dx%d); drawing state restored", width, height);
    if (tw::Renderer* r = director.renderer()) r->setColorMask(true, true, true, true);
    tw::NotificationCenter::instance().postNotification(kComeToForegroundNotification);
    director.setProjection2D();
}

void registerHostEntryPoints() {
    auto& hooks = tw::HostHooks::instance();
    hooks.setScaleView([](const std::string& text) { ScaleMyView(text); });
    hooks.setAdAvailable([] { isAdColonyAdAvailable(); });
    hooks.setVideoShown([] { AdColonyVideoShown(); });
    hooks.setSurfaceCreated([](int w, int h) { rendererInit(w, h); });
}
