/*
 * Holds one callable per host event behind a mutex and passes each host call to the one
 * registered, on the caller's own thread. Registering again replaces the earlier hook. With no
 * hook, a call is logged and returns false, except a bridge message, which goes to HostBridge
 * instead.
 */
#include "engine/app/HostHooks.h"

#include "engine/base/Log.h"
#include "engine/platform/HostBridge.h"

namespace tw {
namespace {

// Copies the hook under the lock and calls it outside, so a hook may register hooks.
template <class Hook>
Hook copyOf(std::mutex& m, const Hook& h) {
    std::lock_guard<std::mutex> lock(m);
    // The returned copy is made before the lock is let go, so no setter can change the hook
    // halfway through it.
    return h;
}

}  // namespace

HostHooks& HostHooks::instance() {
    static HostHooks* hooks = new HostHooks();  // never destroyed: host threads may outlive main
    return *hooks;
}

void HostHooks::setScaleView(TextHook hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    scaleView_ = std::move(hook);
}
void HostHooks::setAdAvailable(PlainHook hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    adAvailable_ = std::move(hook);
}
void HostHooks::setVideoShown(PlainHook hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    videoShown_ = std::move(hook);
}
void HostHooks::setSurfaceCreated(SurfaceHook hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    surfaceCreated_ = std::move(hook);
}
void HostHooks::setBridgeMessage(TextHook hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    bridgeMessage_ = std::move(hook);
}

bool HostHooks::scaleView(const std::string& text) {
    // The copy keeps the callable alive if another thread replaces it during the call. It also
    // means an old hook can still be running after clear() has returned.
    auto hook = copyOf(mutex_, scaleView_);
    if (!hook) {
        logInfo("Host: the view scale request \"%s\" reached no game entry point (none registered)",
                text.c_str());
        return false;
    }
    hook(text);
    return true;
}

bool HostHooks::adAvailable() {
    auto hook = copyOf(mutex_, adAvailable_);
    if (!hook) {
        logInfo("Host: the ad-available callback reached no game entry point (none registered)");
        return false;
    }
    hook();
    // True says only that the hook was called; work it passed to another thread may still be
    // waiting.
    return true;
}

bool HostHooks::videoShown() {
    auto hook = copyOf(mutex_, videoShown_);
    if (!hook) {
        logInfo("Host: the video-shown callback reached no game entry point (none registered)");
        return false;
    }
    hook();
    return true;
}

bool HostHooks::surfaceCreated(int width, int height) {
    auto hook = copyOf(mutex_, surfaceCreated_);
    if (!hook) {
        logInfo("Host: a new %dx%d surface reached no renderer-init entry point (none registered)", width,
                height);
        return false;
    }
    hook(width, height);
    return true;
}

void HostHooks::bridgeMessage(const std::string& json) {
    auto hook = copyOf(mutex_, bridgeMessage_);
    if (hook) {
        hook(json);
        return;
    }
    // Reached only without a hook: a registered one takes the message over completely, and the
    // bridge gets it only if that hook passes it on.
    HostBridge::instance().receive(json);
}

void HostHooks::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    scaleView_ = nullptr;
    adAvailable_ = nullptr;
    videoShown_ = nullptr;
    surfaceCreated_ = nullptr;
    bridgeMessage_ = nullptr;
}

}  // namespace tw
