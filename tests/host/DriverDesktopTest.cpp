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
#include "FrameShapes.h"
#include "engine/base/ViewFit.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/scene/Scheduler.h"
#include "host/DesktopHost.h"
#include "host/DesktopJavaSide.h"
#include "host/Dump.h"
#include "screens/Phase_Select.h"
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

// `options` for the window, on SDL's dummy drivers (no display, no sound device). The
// frame is one the dummy display (1024 x 768) holds as it is: a pixel a point.
HostOptions inWindow(HostOptions options) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    options.headless = false;
    options.frame = {320, 480};
    return options;
}

// The window the host opened, the only one there is.
SDL_Window* theWindow() {
    for (Uint32 id = 1; id < 256; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

// The frame a recording's replay command names ("--frame WxH").
Size recordedFrame(const std::string& script) {
    int w = 0, h = 0;
    const size_t at = script.find("--frame ");
    if (at != std::string::npos) std::sscanf(script.c_str() + at, "--frame %dx%d", &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

// Steps played on the game's clock while the window runs, each at its time: what a
// player does then (events pushed into the window's queue) and what the test looks at.
class Timeline {
public:
    ~Timeline() { clock_->release(); }
    void at(float seconds, std::function<void()> step) { steps_.push_back({seconds, std::move(step)}); }
    // From the application's launch, once the director runs.
    void start() {
        for (size_t i = 0; i < steps_.size(); ++i)
            Director::instance().scheduler().schedule(
                clock_, "step " + std::to_string(i), [this, i](float) { steps_[i].run(); }, 0, 0, steps_[i].seconds,
                false);
    }

private:
    struct Step {
        float seconds;
        std::function<void()> run;
    };
    std::vector<Step> steps_;
    Ref* clock_ = new Ref();
};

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

// Counts back keys as the host delivers them; it belongs to no scene, so a scene being
// replaced (which hears no more keys) does not hide one.
struct BackKeyCounter : KeypadReceiver {
    void keyBackClicked() override { ++presses; }
    int presses = 0;
};

// Launches like the test application, then plays a short session into the event queue
// that the window reads on its first frame.
class ScriptedDesktopApp : public DriverTestApp {
public:
    bool applicationDidFinishLaunching() override {
        DriverTestApp::applicationDidFinishLaunching();
        Director::instance().keypadDispatcher().addReceiver(&backKeys);
        push(mouse(SDL_MOUSEBUTTONDOWN, 160, 240));
        push(mouse(SDL_MOUSEMOTION, 80, 120));
        push(mouse(SDL_MOUSEBUTTONUP, 80, 120));
        push(finger(SDL_FINGERDOWN, 0.25f, 0.5f));
        push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
        push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
        push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
        push(key(SDLK_ESCAPE));
        push(key(SDLK_BACKSPACE));
        pushQuit();
        return true;
    }
    BackKeyCounter backKeys;
};

TEST_F(DriverTest, DesktopWindowTurnsMouseKeysAndFocusIntoTouchesBackKeyAndBackground) {
    LogCapture log;
    std::ostringstream err;
    HostOptions o = inWindow(options_);
    int code, backKeys;
    {
        ScriptedDesktopApp app;
        code = runDesktop(o, app, err);
        backKeys = app.backKeys.presses;
        Director::reset();
    }
    ASSERT_EQ(code, 0) << err.str();

    // Frame pixels 320 x 480 are the window's points, y down.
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
    // Esc and Backspace are the back key. The first asks for the next screen, and the
    // screen being replaced hears no more keys: the second reaches only the counter.
    EXPECT_EQ(backKeys, 2);
    EXPECT_EQ(log.count("DriverTest back key"), 1u);
    // A second focus loss is no second background.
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
            push(mouse(SDL_MOUSEBUTTONDOWN, 166, 258));
            pause();
            push(mouse(SDL_MOUSEMOTION, 150, 201));
            pause();
            push(mouse(SDL_MOUSEMOTION, 48, 455));
            push(mouse(SDL_MOUSEBUTTONUP, 48, 455));
            pause();
            push(keyUp(SDLK_F9));
            push(keyUp(SDLK_F5));
            pause();
            // Another shape: a new surface to the game, and touches through its fit.
            push(keyUp(SDLK_F10));
            pause();
            push(mouse(SDL_MOUSEBUTTONDOWN, 120, 300));
            push(mouse(SDL_MOUSEBUTTONUP, 120, 300));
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
    EXPECT_NE(script.find("host surface "), std::string::npos) << script;

    // Replayed as the script's first lines say.
    HostOptions replay = options_;
    replay.frame = recordedFrame(script);
    EXPECT_EQ(replay.frame.width, 320);
    EXPECT_EQ(replay.frame.height, 480);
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
                tap(166, 369);  // the splash's play picture
                wait(1800);
                push(key(SDLK_F9));
                tap(250, 259);  // the title's sound button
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
    const Size frame = recordedFrame(script);
    const std::string command = std::string(TW_DRIVER_EXE) + " --headless --seed 11 --frame " +
                                std::to_string(static_cast<int>(frame.width)) + "x" +
                                std::to_string(static_cast<int>(frame.height)) + " --assets " + TW_ASSET_DIR +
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
        push(mouse(SDL_MOUSEBUTTONDOWN, 160, 240));
        push(wheel(1));
        push(mouse(SDL_MOUSEBUTTONUP, 160, 240));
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

// The window's centre pixel, as a mouse tap there.
void tapWindowCentre() {
    int w = 0, h = 0;
    SDL_GetWindowSize(theWindow(), &w, &h);
    push(mouse(SDL_MOUSEBUTTONDOWN, w / 2, h / 2));
    push(mouse(SDL_MOUSEBUTTONUP, w / 2, h / 2));
}

// F10 four times from 2:3: 16:9, 20:9, 3:4 and 2:3 again, each as tall as the screen
// allows. Each is a new surface to the game, and the window's centre stays the window's
// centre.
TEST_F(DriverTest, F10CyclesTheWindowThroughThePhoneAndTabletShapes) {
    struct CyclingApp : DriverTestApp {
        Timeline timeline;
        bool applicationDidFinishLaunching() override {
            DriverTestApp::applicationDidFinishLaunching();
            for (int i = 0; i < 4; ++i)
                timeline.at(0.2f * static_cast<float>(i + 1), [] {
                    tapWindowCentre();
                    push(key(SDLK_F10));
                });
            timeline.at(1.0f, [] {
                tapWindowCentre();
                pushQuit();
            });
            timeline.start();
            return true;
        }
    };
    LogCapture log;
    std::ostringstream err;
    int code;
    {
        CyclingApp app;
        code = runDesktop(inWindow(options_), app, err);
        Director::reset();
    }
    ASSERT_EQ(code, 0) << err.str();

    const double shapes[] = {9.0 / 16, 9.0 / 20, 3.0 / 4, 2.0 / 3};  // width / height
    std::vector<std::pair<int, int>> surfaces;
    for (const auto& line : log.lines()) {
        int w, h;
        if (std::sscanf(line.c_str(), "DriverTest surface %dx%d", &w, &h) == 2) surfaces.emplace_back(w, h);
    }
    ASSERT_EQ(surfaces.size(), std::size(shapes));
    for (size_t i = 0; i < surfaces.size(); ++i) {
        const auto [w, h] = surfaces[i];
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        EXPECT_NEAR(double(w) / h, shapes[i], 1.0 / h);
        // The dummy display is 768 high.
        EXPECT_LE(h, 0.9 * 768);
        EXPECT_GE(h, 0.9 * 768 - 1);
    }
    int centres = 0;
    for (const auto& line : log.lines()) {
        int id;
        float x, y;
        if (std::sscanf(line.c_str(), "DriverTest touch began %d %f %f", &id, &x, &y) == 3) {
            ++centres;
            EXPECT_NEAR(x, 160, 1) << line;
            EXPECT_NEAR(y, 240, 1) << line;
        }
    }
    EXPECT_EQ(centres, 5);
}

// The top-bar buttons by their boxes in window points (as a dump's world_box gives them),
// on phase selection and the character selection its back arrow leads to.
struct TopBarButton {
    const char* screen;
    const char* node;
    Vec2 centre;
    const char* leadsTo;
};
constexpr TopBarButton kPhaseSelectionBack{"Phase_Select", "Phase_Select/back_button", {50, 407.8125f}, "SelectionView"};
constexpr TopBarButton kSelectionBack{"SelectionView", "SelectionView/back_button", {50, 384.375f}, "HelloWorld"};

Json lookAtTheGame() {
    json_error_t e;
    return Json(json_loads(makeDump(0, 0, {}).c_str(), 0, &e));
}

class WindowShapeTest : public DriverTest, public ::testing::WithParamInterface<FrameShape> {};

// The game on phase selection in a window resized to each shape: a tap in the margin
// beside the back arrow reaches nothing, a tap at the arrow's centre pixel (through the
// fit) leads to character selection, and one at its back arrow's to the title.
TEST_P(WindowShapeTest, TopBarButtonsAreHitAtTheirCentrePixelsAndMarginsReachNothing) {
    const FrameShape shape = GetParam();
    ViewFit fit;
    fit.frame = {static_cast<float>(shape.width), static_cast<float>(shape.height)};
    fit.refit();
    // A frame pixel as the window system reports it: in window coordinates, whole.
    auto tapAt = [shape](Vec2 pixel) {
        int w = 0, h = 0;
        SDL_GetWindowSize(theWindow(), &w, &h);
        const int x = static_cast<int>(std::lround(pixel.x * w / shape.width));
        const int y = static_cast<int>(std::lround(pixel.y * h / shape.height));
        push(mouse(SDL_MOUSEBUTTONDOWN, x, y));
        push(mouse(SDL_MOUSEBUTTONUP, x, y));
    };
    const Vec2 arrow = fit.toView(kPhaseSelectionBack.centre);
    // In the middle of the band beside the arrow: above it on a tall frame, left of it on a wide one.
    const bool margins = fit.hasMargins();
    const Vec2 margin = fit.offset.y > 0 ? Vec2{arrow.x, fit.offset.y / 2} : Vec2{fit.offset.x / 2, arrow.y};

    struct ShapedGame : GameApplication {
        FrameShape shape;
        Timeline timeline;
        bool applicationDidFinishLaunching() override {
            GameApplication::applicationDidFinishLaunching();
            SDL_SetWindowSize(theWindow(), shape.width, shape.height);
            Director::instance().replaceScene(Phase_Select::scene());
            timeline.start();
            return true;
        }
    };
    std::vector<Json> looks;
    std::ostringstream err;
    int code;
    {
        ShapedGame app;
        app.shape = shape;
        // The arrow leads on after 0.3 s and a transition of 0.3 s; character selection
        // takes touches 0.5 s after it comes in.
        app.timeline.at(0.2f, [&] {
            looks.push_back(lookAtTheGame());
            if (margins) tapAt(margin);
        });
        app.timeline.at(0.4f, [&] {
            looks.push_back(lookAtTheGame());
            tapAt(arrow);
        });
        app.timeline.at(1.5f, [&] {
            looks.push_back(lookAtTheGame());
            tapAt(fit.toView(kSelectionBack.centre));
        });
        app.timeline.at(1.8f, [&] {
            looks.push_back(lookAtTheGame());
            pushQuit();
        });
        HostOptions o = inWindow(options_);
        o.assetsDir = TW_ASSET_DIR;
        code = runDesktop(o, app, err);
        Director::reset();
    }
    ASSERT_EQ(code, 0) << err.str();
    ASSERT_EQ(looks.size(), 4u);
    for (const Json& l : looks) ASSERT_TRUE(l);
    json_t* before = looks[0].get();
    json_t* afterMargin = looks[1].get();
    // The frame is the window's drawing area.
    json_t* frame = field(field(before, "view"), "frame");
    EXPECT_EQ(json_integer_value(json_array_get(frame, 0)), shape.width);
    EXPECT_EQ(json_integer_value(json_array_get(frame, 1)), shape.height);
    EXPECT_EQ(str(before, "scene"), kPhaseSelectionBack.screen);
    EXPECT_EQ(str(afterMargin, "scene"), kPhaseSelectionBack.screen) << "a tap in the margin changed the screen";
    EXPECT_TRUE(json_is_null(field(afterMargin, "transition")));
    EXPECT_EQ(num(nodeAt(afterMargin, kPhaseSelectionBack.node), "scale_x"),
              num(nodeAt(before, kPhaseSelectionBack.node), "scale_x"))
        << "a tap in the margin pressed the back arrow";
    if (margins) {
        // The tap reached the screen, outside its window.
        json_t* state = field(afterMargin, "state");
        const double x = num(state, "touch_point.x"), y = num(state, "touch_point.y");
        EXPECT_TRUE(x < 0 || x > 320 || y < 0 || y > 480) << x << "," << y;
    }
    EXPECT_EQ(str(looks[2].get(), "scene"), kPhaseSelectionBack.leadsTo);
    EXPECT_TRUE(json_is_null(field(looks[2].get(), "transition")));
    EXPECT_EQ(str(looks[3].get(), "scene"), kSelectionBack.leadsTo);
}

INSTANTIATE_TEST_SUITE_P(Shapes, WindowShapeTest, ::testing::ValuesIn(kFrameShapes),
                         [](const ::testing::TestParamInfo<FrameShape>& info) { return "f" + info.param.name(); });

}  // namespace
}  // namespace tw::test
