#pragma once
// A small screen for driving the headless driver end to end before the game's own
// screens exist: a colour panel holding two dots, a spinning badge, a bare node, a
// per-frame counter, touch and back-key handlers that log, and a test application that
// registers globals and host entry points the way the game will.
#include <atomic>
#include <thread>

#include "engine/app/Application.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace tw::test {

// Globals the test application registers, as the game registers its own.
struct DriverTestGlobals {
    int requests = 0;
    float scalePixels = 100;
    bool adAvailable = false;
    int tasks[3] = {0, 0, 0};
};
extern DriverTestGlobals g_driverTest;

class DriverTestLayer : public Layer {
public:
    // Autoreleased: a scene holding one DriverTestLayer.
    static Scene* scene();
    // Autoreleased.
    static DriverTestLayer* create();

    void touchesBegan(const TouchSet& touches, TouchEvent* event) override;
    void touchesMoved(const TouchSet& touches, TouchEvent* event) override;
    void touchesEnded(const TouchSet& touches, TouchEvent* event) override;
    void touchesCancelled(const TouchSet& touches, TouchEvent* event) override;
    void keyBackClicked() override;

    int ticks = 0;
    float clock = 0;
    int draw = 0;
    int touchesSeen = 0;
    ColorLayer* panel = nullptr;
    Sprite* badge = nullptr;
    Sprite* dots[2] = {nullptr, nullptr};

private:
    DriverTestLayer() = default;
    void build();
    void tick(float dt);
    void ping(Node* target, void* params);
    void logTouches(const char* phase, const TouchSet& touches);
};

// The screen the back key leads to, through a half-second transition.
class DriverTestOther : public Layer {
public:
    // Autoreleased: a scene holding one DriverTestOther.
    static Scene* scene();
    int visits = 7;
};

class DriverTestApp : public Application {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    ~DriverTestApp() override;

    std::thread::id mainThread = std::this_thread::get_id();
};

// The transition kind the back key asks for, as a dump shows it.
inline constexpr int kDriverTestTransitionKind = 7;

}  // namespace tw::test
