// The desktop window's input, without a display: SDL's dummy video driver and events
// pushed into its queue as the window system would deliver them.
#include <SDL.h>

#include <chrono>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "DriverTestSupport.h"
#include "host/DesktopHost.h"
#include "host/DesktopJavaSide.h"
#include "shell/GameApplication.h"

namespace tw::test {
namespace {

void push(SDL_Event e) { SDL_PushEvent(&e); }

// The window closing, as the window system says it.
void pushQuit() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
}

// `options` for the window, on SDL's dummy drivers (no display, no sound device).
HostOptions inWindow(HostOptions options) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    options.headless = false;
    return options;
}

SDL_Event mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

SDL_Event finger(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = 987654321;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

SDL_Event key(SDL_Keycode sym) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    return e;
}

// Launches like the test application, then plays a short session into the event queue
// that the window reads on its first frame.
class ScriptedDesktopApp : public DriverTestApp {
public:
    bool applicationDidFinishLaunching() override {
        DriverTestApp::applicationDidFinishLaunching();
        push(mouse(SDL_MOUSEBUTTONDOWN, 320, 480));
        push(mouse(SDL_MOUSEMOTION, 160, 240));
        push(mouse(SDL_MOUSEBUTTONUP, 160, 240));
        push(finger(SDL_FINGERDOWN, 0.25f, 0.5f));
        push(key(SDLK_ESCAPE));
        push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
        push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
        push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
        push(key(SDLK_BACKSPACE));
        pushQuit();
        return true;
    }
};

TEST_F(DriverTest, DesktopWindowTurnsMouseKeysAndFocusIntoTouchesBackKeyAndBackground) {
    LogCapture log;
    std::ostringstream err;
    HostOptions o = inWindow(options_);
    int code;
    {
        ScriptedDesktopApp app;
        code = runDesktop(o, app, err);
        Director::reset();
    }
    ASSERT_EQ(code, 0) << err.str();

    // Frame pixels 640 x 960 are window points 320 x 480.
    EXPECT_TRUE(log.contains("DriverTest touch began 0 160.000000 240.000000"));
    EXPECT_TRUE(log.contains("DriverTest touch moved 0 80.000000 360.000000"));
    EXPECT_TRUE(log.contains("DriverTest touch ended 0 80.000000 360.000000"));
    // The finger is a touch of its own; losing focus cancels it, as nobody will hear
    // it lifted.
    bool fingerSeen = false;
    for (const auto& line : log.lines()) {
        int id;
        float x, y;
        if (std::sscanf(line.c_str(), "DriverTest touch began %d %f %f", &id, &x, &y) == 3 && id != 0) {
            fingerSeen = true;
            EXPECT_NEAR(x, 80, 1.5);
            EXPECT_NEAR(y, 240, 1.5);
        }
    }
    EXPECT_TRUE(fingerSeen);
    EXPECT_EQ(log.count("DriverTest touch cancelled"), 1u);
    // Esc and Backspace are the back key; a second focus loss is no second background.
    EXPECT_EQ(log.count("DriverTest back key"), 2u);
    EXPECT_EQ(log.count("DriverTest background"), 1u);
    EXPECT_EQ(log.count("DriverTest foreground"), 1u);
}

// What a player does in a recorded window comes back headless: the script the window
// wrote, played by the driver, prints exactly the dumps the window took (F9 and at the
// close), whatever frames the events happened to land on.
TEST_F(DriverTest, ARecordedWindowSessionReplaysHeadlessToTheSameDumps) {
    const std::string record = (dir_ / "session.script").string();
    HostOptions o = inWindow(options_);
    o.seed = 7;
    o.recordPath = record;
    o.settingsFile = (dir_ / "window-settings.xml").string();
    std::ostringstream err;
    int code;
    // The player, on a thread of its own once the window is up: events land on whatever
    // frames they land on.
    struct PlayedApp : DriverTestApp {
        std::function<void()> play;
        std::thread player;
        bool applicationDidFinishLaunching() override {
            DriverTestApp::applicationDidFinishLaunching();
            player = std::thread(play);
            return true;
        }
    };
    {
        PlayedApp app;
        app.play = [] {
            auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(40)); };
            auto keyUp = [](SDL_Keycode sym) { return key(sym); };
            pause();
            push(mouse(SDL_MOUSEBUTTONDOWN, 333, 517));
            pause();
            push(mouse(SDL_MOUSEMOTION, 301, 402));
            pause();
            push(mouse(SDL_MOUSEMOTION, 97, 911));
            push(mouse(SDL_MOUSEBUTTONUP, 97, 911));
            pause();
            push(keyUp(SDLK_F9));
            push(keyUp(SDLK_F5));
            pause();
            push(finger(SDL_FINGERDOWN, 0.31f, 0.77f));
            pause();
            push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
            pause();
            push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
            push(keyUp(SDLK_F7));
            pause();
            push(keyUp(SDLK_ESCAPE));
            pause();
            pushQuit();
        };
        code = runDesktop(o, app, err);
        if (app.player.joinable()) app.player.join();
        Director::reset();
    }
    ASSERT_EQ(code, 0) << err.str();
    const std::string script = readFile(record), windowDumps = readFile(record + ".dumps");
    EXPECT_NE(script.find("touch began 0 "), std::string::npos) << script;
    EXPECT_NE(script.find("host scale 90"), std::string::npos) << script;
    EXPECT_NE(script.find("host pause"), std::string::npos) << script;
    EXPECT_NE(script.find("touch cancelled 1 "), std::string::npos) << script;
    EXPECT_NE(script.find("key back"), std::string::npos) << script;
    EXPECT_NE(script.find("frames "), std::string::npos) << script;

    HostOptions replay = options_;
    replay.seed = 7;
    replay.settingsFile = (dir_ / "replay-settings.xml").string();
    DriverRun run = play(script, replay);
    EXPECT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 2u) << run.out;
    EXPECT_EQ(run.out, windowDumps);
}

// The same with the game itself on the placeholder pack: the splash's play picture, the
// title's sound button, a squeeze for a banner; its sounds, settings and random draws
// come back the same headless.
TEST_F(DriverTest, ARecordedSessionOfTheGameReplaysHeadlessToTheSameDumps) {
    const std::string record = (dir_ / "game.script").string();
    HostOptions o = inWindow(options_);
    o.seed = 11;
    o.assetsDir = TW_ASSET_DIR;
    o.recordPath = record;
    o.settingsFile = (dir_ / "window-settings.xml").string();
    struct PlayedGame : GameApplication {
        std::thread player;
        bool applicationDidFinishLaunching() override {
            GameApplication::applicationDidFinishLaunching();
            player = std::thread([] {
                auto wait = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
                auto tap = [&](int x, int y) {
                    push(mouse(SDL_MOUSEBUTTONDOWN, x, y));
                    wait(30);
                    push(mouse(SDL_MOUSEBUTTONUP, x, y));
                };
                wait(600);
                tap(332, 739);  // the splash's play picture
                wait(1800);
                push(key(SDLK_F9));
                tap(500, 519);  // the title's sound button
                push(key(SDLK_F5));
                wait(700);
                pushQuit();
            });
            return true;
        }
    };
    std::ostringstream err;
    int code;
    {
        PlayedGame app;
        code = runDesktop(o, app, err);
        if (app.player.joinable()) app.player.join();
        Director::reset();
    }
    ASSERT_EQ(code, 0) << err.str();
    const std::string script = readFile(record), windowDumps = readFile(record + ".dumps");

#ifdef TW_DRIVER_EXE
    // Replayed as a player would: the driver in a process of its own.
    const std::string command = std::string(TW_DRIVER_EXE) + " --headless --seed 11 --assets " + TW_ASSET_DIR +
                                " --settings " + (dir_ / "replay-settings.xml").string() + " --script " + record +
                                " 2>" + (dir_ / "replay-stderr.txt").string();
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << readFile(dir_ / "replay-stderr.txt");
    EXPECT_NE(windowDumps.find("\"scene\":\"HelloWorld\""), std::string::npos) << "the play picture was hit";
    EXPECT_EQ(out, windowDumps) << script;
#endif
}

// The game itself, with the back key pressed as soon as the splash is up: the window
// closes on its own, as the phone's host finishes its activity.
class BackOnSplashApp : public GameApplication {
public:
    bool applicationDidFinishLaunching() override {
        GameApplication::applicationDidFinishLaunching();
        push(key(SDLK_ESCAPE));
        return true;
    }
};

TEST_F(DriverTest, DesktopWindowClosesOnTheBackKeyOfARootScreen) {
    LogCapture log;
    std::ostringstream err;
    HostOptions o = inWindow(options_);
    int code;
    {
        BackOnSplashApp app;
        playJavaSideOnDesktop();
        code = runDesktop(o, app, err);
        stopPlayingJavaSide();
        Director::reset();
    }
    EXPECT_EQ(code, 0) << err.str();
    EXPECT_TRUE(log.contains("Window: the back key on a root screen leaves the game"));
}

SDL_Event wheel(int notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = notches;
    return e;
}

// A notch up, a notch down, and one while the mouse is held (which is ignored).
class WheelDesktopApp : public DriverTestApp {
public:
    bool applicationDidFinishLaunching() override {
        DriverTestApp::applicationDidFinishLaunching();
        push(wheel(1));
        push(wheel(-1));
        push(mouse(SDL_MOUSEBUTTONDOWN, 320, 480));
        push(wheel(1));
        push(mouse(SDL_MOUSEBUTTONUP, 320, 480));
        pushQuit();
        return true;
    }
};

TEST_F(DriverTest, DesktopMouseWheelPinchesWithTwoFingersTheFirstHeldStill) {
    LogCapture log;
    std::ostringstream err;
    HostOptions o = inWindow(options_);
    int code;
    {
        WheelDesktopApp app;
        code = runDesktop(o, app, err);
        Director::reset();
    }
    ASSERT_EQ(code, 0) << err.str();

    // Per notch: both fingers go down in one event, the second moves, both lift.
    struct Seen {
        std::string phase;
        int id;
        float x, y;
    };
    std::vector<Seen> pinch;
    for (const auto& line : log.lines()) {
        char phase[16];
        Seen s;
        if (std::sscanf(line.c_str(), "DriverTest touch %15s %d %f %f", phase, &s.id, &s.x, &s.y) == 4 && s.id >= 1000) {
            s.phase = phase;
            pinch.push_back(s);
        }
    }
    ASSERT_EQ(pinch.size(), 12u) << "two notches of six touch reports; none while the mouse is down";
    for (int notch = 0; notch < 2; ++notch) {
        const Seen* n = &pinch[static_cast<size_t>(notch) * 6];
        EXPECT_EQ(n[0].phase, "began");
        EXPECT_EQ(n[1].phase, "began");
        EXPECT_EQ(n[2].phase, "moved");
        EXPECT_EQ(n[4].phase, "ended");
        EXPECT_EQ(n[2].x, n[0].x) << "the first finger stays put";
        const float before = n[1].x - n[0].x, after = n[3].x - n[2].x;
        EXPECT_NEAR(after / before, notch == 0 ? 1.1f : 1 / 1.1f, 1e-3f);
    }
}

}  // namespace
}  // namespace tw::test
