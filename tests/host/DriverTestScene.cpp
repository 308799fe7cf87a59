/*
 * Builds two small screens and an application that launches the first, with state that a driver
 * dump can read back. Launching resets the globals, registers them and the host hooks, then runs
 * the first scene, whose layer registers its own members by address. A hook may be called from
 * another thread, so the hooks that change globals post the change to the task queue instead of
 * writing it directly. The back key swaps the first screen for the second through a transition,
 * and the application's destructor withdraws the hooks and the globals.
 */
#include "DriverTestScene.h"

#include <cstdlib>

#include "engine/actions/Actions.h"
#include "engine/app/Director.h"
#include "engine/app/HostHooks.h"
#include "engine/base/StateRegistry.h"
#include "engine/app/TransitionScene.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/base/Log.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/Settings.h"
#include "engine/platform/TaskQueue.h"

namespace tw::test {

DriverTestGlobals g_driverTest;

Scene* DriverTestLayer::scene() {
    Scene* s = Scene::create();
    s->addChild(create());
    return s;
}

DriverTestLayer* DriverTestLayer::create() {
    auto* l = new DriverTestLayer();
    l->build();
    l->autorelease();
    return l;
}

void DriverTestLayer::build() {
    auto& registry = StateRegistry::instance();
    registry.setClassName(this, "DriverTestLayer");

    panel = ColorLayer::create(Color4B{0, 0, 255, 128}, 100, 50);
    panel->setPosition(20, 30);
    addChild(panel, 1);
    for (int i = 0; i < 2; ++i) {
        dots[i] = Sprite::create("driver_dot.png");
        // Positions are in the panel's space: x comes out as 25 and 75, the middle of each half of
        // the 100 by 50 panel.
        dots[i]->setPosition(25.0f + 50 * i, 25);
        panel->addChild(dots[i]);
    }
    badge = Sprite::create("driver_badge.png");
    badge->setPosition(160, 240);
    badge->setFlipX(true);
    // A quarter turn a second without end, so one second in, the rotation is 90 and one action is
    // still running.
    badge->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    addChild(badge, 2, 42);
    // Has no registered name, so a dump lists it as node#0.
    addChild(Node::create());

    // These names become the paths and state keys of a dump; the tour test looks them up, so
    // renaming one breaks it.
    registry.watchNode(this, "panel", &panel);
    registry.watchNode(this, "badge", &badge);
    registry.watchNodeArray(this, "dots", dots, 2);
    registry.watchInt(this, "ticks", &ticks);
    registry.watchFloat(this, "clock", &clock);
    registry.watchInt(this, "draw", &draw);
    registry.watchInt(this, "touches_seen", &touchesSeen);

    schedule(scheduleSelector(&DriverTestLayer::tick));
    setTouchEnabled(true);
    setKeypadEnabled(true);
    HostBridge::AddSelector("DriverTest", "Ping", this, callNodeDataSelector(&DriverTestLayer::ping));
}

void DriverTestLayer::tick(float dt) {
    ++ticks;
    clock += dt;
    // lrand48 is never negative, so this gives 0 to 999. Each tick takes a number from the
    // process-wide generator, which shifts what its later callers get.
    draw = static_cast<int>(lrand48() % 1000);
}

void DriverTestLayer::ping(Node*, void*) { logInfo("DriverTest bridge ping"); }

// touchLogs in the tour test reads this exact wording back with sscanf, so the two formats must
// change together.
void DriverTestLayer::logTouches(const char* phase, const TouchSet& touches) {
    for (Touch* t : touches)
        logInfo("DriverTest touch %s %d %f %f", phase, t->id(), t->location().x, t->location().y);
}

void DriverTestLayer::touchesBegan(const TouchSet& touches, TouchEvent*) {
    // Counts touches, not calls, while the sound below plays once per call: two fingers landing
    // together add 2 but play one effect.
    touchesSeen += static_cast<int>(touches.size());
    logTouches("began", touches);
    AudioPlayer::instance().playEffect("pop.wav");
}

void DriverTestLayer::touchesMoved(const TouchSet& touches, TouchEvent*) { logTouches("moved", touches); }
void DriverTestLayer::touchesEnded(const TouchSet& touches, TouchEvent*) { logTouches("ended", touches); }
void DriverTestLayer::touchesCancelled(const TouchSet& touches, TouchEvent*) {
    logTouches("cancelled", touches);
}

void DriverTestLayer::keyBackClicked() {
    logInfo("DriverTest back key");
    TransitionScene* t = TransitionScene::create(0.5f, DriverTestOther::scene());
    t->setKind(kDriverTestTransitionKind);
    Director::instance().replaceScene(t);
}

Scene* DriverTestOther::scene() {
    Scene* s = Scene::create();
    auto* l = new DriverTestOther();
    l->autorelease();
    StateRegistry::instance().setClassName(l, "DriverTestOther");
    StateRegistry::instance().watchInt(l, "visits", &l->visits);
    s->addChild(l);
    return s;
}

bool DriverTestApp::applicationDidFinishLaunching() {
    // The globals outlive the application, so without this reset a second run in the same process
    // would start with the first run's values.
    g_driverTest = DriverTestGlobals{};
    auto& registry = StateRegistry::instance();
    registry.watchGlobalInt("requests", &g_driverTest.requests);
    registry.watchGlobalFloat("scale_pixels", &g_driverTest.scalePixels);
    registry.watchGlobalBool("ad_available", &g_driverTest.adAvailable);
    registry.watchGlobalIntArray("tasks", g_driverTest.tasks, 3);

    auto& hooks = HostHooks::instance();
    const std::thread::id main = mainThread;
    hooks.setScaleView([main](const std::string& text) {
        logInfo("DriverTest scale request \"%s\" %s", text.c_str(),
                std::this_thread::get_id() == main ? "on the main thread" : "from a host thread");
        // Parsed here because the task runs later and keeps only the number, not the caller's
        // string. "90" leads to a scale of 91; text that does not start with a number gives 0, and
        // so 1.
        int n = std::atoi(text.c_str());
        TaskQueue::instance().post([n] {
            ++g_driverTest.requests;
            g_driverTest.scalePixels = static_cast<float>(n + 1);
        });
    });
    hooks.setAdAvailable([] {
        TaskQueue::instance().post([] {
            // The global and the stored setting change in one task, so no other task sees them
            // disagree.
            g_driverTest.adAvailable = true;
            Settings::instance().setBool("ad_available", true);
        });
    });
    hooks.setVideoShown([] {
        TaskQueue::instance().post([] {
            g_driverTest.adAvailable = false;
            Settings::instance().setBool("ad_available", false);
        });
    });
    hooks.setSurfaceCreated([](int w, int h) { logInfo("DriverTest surface %dx%d", w, h); });

    auto& director = Director::instance();
    director.setDesignResolution({320, 480}, ResolutionPolicy::ShowAll);
    director.setAnimationInterval(1.0 / 60);
    // Started before the scene is built: the tour test expects the music to be the very first
    // event.
    AudioPlayer::instance().playMusic("theme.mp3", true);
    director.runWithScene(DriverTestLayer::scene());
    return true;
}

void DriverTestApp::applicationDidEnterBackground() {
    logInfo("DriverTest background");
    Application::applicationDidEnterBackground();
}

void DriverTestApp::applicationWillEnterForeground() {
    logInfo("DriverTest foreground");
    Application::applicationWillEnterForeground();
}

DriverTestApp::~DriverTestApp() {
    HostHooks::instance().clear();
    // These names must match the ones registered at launch.
    StateRegistry::instance().unwatchGlobal("requests");
    StateRegistry::instance().unwatchGlobal("scale_pixels");
    StateRegistry::instance().unwatchGlobal("ad_available");
    StateRegistry::instance().unwatchGlobal("tasks");
}

}  // namespace tw::test
