#pragma once
// The entry points through which the host calls into the game: the game registers them
// at start-up, the hosts (the headless driver, a device's native glue) call them.
//
// The squeeze request and the two video-ad callbacks arrive on a host thread; whatever
// the game registers for them must hand the work to the main thread (the task queue)
// before it touches game state. The surface hook and the bridge hook are called on the
// main thread. Calling a hook nobody registered logs one line and does nothing.
#include <functional>
#include <mutex>
#include <string>

namespace tw {

class HostHooks {
public:
    using TextHook = std::function<void(const std::string&)>;
    using PlainHook = std::function<void()>;
    using SurfaceHook = std::function<void(int width, int height)>;

    static HostHooks& instance();

    // The host wants the game squeezed vertically; the text holds a decimal integer.
    void setScaleView(TextHook hook);
    // A video ad became available / a video ad was shown.
    void setAdAvailable(PlainHook hook);
    void setVideoShown(PlainHook hook);
    // The rendering surface was created again (the context was lost in between).
    void setSurfaceCreated(SurfaceHook hook);
    // A message for the host message bridge. Unregistered, messages go straight to the
    // engine's bridge.
    void setBridgeMessage(TextHook hook);

    // Any thread. Each returns whether a hook was registered.
    bool scaleView(const std::string& text);
    bool adAvailable();
    bool videoShown();
    bool surfaceCreated(int width, int height);
    void bridgeMessage(const std::string& json);

    // Forgets every hook (tests).
    void clear();

private:
    HostHooks() = default;
    mutable std::mutex mutex_;
    TextHook scaleView_;
    PlainHook adAvailable_;
    PlainHook videoShown_;
    SurfaceHook surfaceCreated_;
    TextHook bridgeMessage_;
};

}  // namespace tw
