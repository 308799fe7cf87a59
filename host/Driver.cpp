#include "host/Driver.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/app/Application.h"
#include "engine/app/Director.h"
#include "engine/app/HostHooks.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/recording/RecordingAudioPlayer.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/EventLog.h"
#include "engine/base/Log.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/TaskQueue.h"
#include "engine/render/PixmanRenderer.h"
#include "host/RendererChoice.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/SpriteFrameCache.h"
#include "host/Dump.h"
#include "host/HostSetup.h"

namespace tw {
namespace {

constexpr double kFrame = 1.0 / 60;
// Without --seed, headless runs still draw the same numbers every time.
constexpr long kDefaultSeed = 1;
constexpr float kDesignWidth = 768, kDesignHeight = 1024;
// The finger that tap and drag use.
constexpr int kScriptFinger = 0;
// Limits past which a number is a slip of the keyboard (or a fuzzer), not a scenario:
// a run of an hour on the simulated clock, a drag of ten thousand moves, a point a
// thousand screens away. Beyond them a line is bad instead of running without end.
constexpr double kMaxWaitSeconds = 3600;
constexpr long kMaxFrames = 216000;
constexpr long kMaxDragMoves = 10000;
constexpr double kMaxCoordinate = 1e6;
constexpr long kMaxTouchId = 2147483647;
// Longer lines are not read as scripts; what an error echoes is cut to this.
constexpr size_t kMaxLineBytes = 1 << 20;
constexpr size_t kShownBytes = 60;

struct BadLine {
    std::string reason;
};

// A token or line as an error shows it: at most kShownBytes, with how long it was.
std::string shown(std::string_view s) {
    if (s.size() <= kShownBytes) return std::string(s);
    return std::string(s.substr(0, kShownBytes)) + "... (" + std::to_string(s.size()) + " bytes)";
}

std::string_view trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::vector<std::string_view> split(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        size_t b = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        if (i > b) out.push_back(s.substr(b, i - b));
    }
    return out;
}

// The text after the first `words` words of the line.
std::string_view restAfter(std::string_view line, int words) {
    size_t i = 0;
    for (int w = 0; w < words; ++w) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    }
    return trim(line.substr(std::min(i, line.size())));
}

double number(std::string_view s, const char* what) {
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v))
        throw BadLine{std::string(what) + " must be a number, not '" + shown(s) + "'"};
    return v;
}

// A coordinate of the design space: finite, and within reach as a float.
float coordinate(std::string_view s, const char* what) {
    double v = number(s, what);
    if (std::fabs(v) > kMaxCoordinate)
        throw BadLine{std::string(what) + " is out of range (at most 1e6 either way), not '" + shown(s) + "'"};
    return static_cast<float>(v);
}

long integer(std::string_view s, const char* what) {
    long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size())
        throw BadLine{std::string(what) + " must be an integer, not '" + shown(s) + "'"};
    return v;
}

long integerUpTo(std::string_view s, const char* what, long max) {
    long v = integer(s, what);
    if (v > max)
        throw BadLine{std::string(what) + " is past the limit of " + std::to_string(max) + ", not '" + shown(s) + "'"};
    return v;
}

void expectArgs(const std::vector<std::string_view>& t, size_t n, const char* form) {
    if (t.size() != n + 1) throw BadLine{std::string("expected '") + form + "'"};
}

// Host calls come from a thread of the host's own, as they do on a device. The thread
// is joined at once so that what it posts is in the queue before the next line.
void fromHostThread(const std::function<void()>& call) {
    try {
        std::thread t(call);
        t.join();
    } catch (const std::system_error& e) {
        logError("Driver: no host thread could be started (%s); calling on the main thread", e.what());
        call();
    }
}

class Driver {
public:
    Driver(const HostOptions& options, Application& app, std::ostream& out, std::ostream& err)
        : options_(options), app_(app), out_(out), err_(err) {}

    int run(std::istream& script);

private:
    enum class Next { Continue, Quit };
    Next execute(std::string_view line);
    void step(long frames);
    void touch(TouchPhase phase, const std::vector<int>& ids, const std::vector<Vec2>& design);
    void drag(Vec2 from, Vec2 to, double seconds, long moves);
    void host(const std::vector<std::string_view>& t, std::string_view line);
    void shot(std::string_view file);

    const HostOptions& options_;
    Application& app_;
    std::ostream& out_;
    std::ostream& err_;
    uint64_t frame_ = 0;
    int lineNo_ = 0;
    bool failed_ = false;
};

void Driver::step(long frames) {
    auto& director = Director::instance();
    for (long i = 0; i < frames; ++i) {
        director.mainLoop(kFrame);
        ++frame_;
    }
}

void Driver::touch(TouchPhase phase, const std::vector<int>& ids, const std::vector<Vec2>& design) {
    std::vector<Vec2> view;
    view.reserve(design.size());
    for (Vec2 d : design) view.push_back(designToView(d));
    Director::instance().touchDispatcher().handleTouches(phase, ids, view);
}

void Driver::drag(Vec2 from, Vec2 to, double seconds, long moves) {
    const long total = std::lround(seconds * 60);
    touch(TouchPhase::Began, {kScriptFinger}, {from});
    long done = 0;
    for (long i = 1; i <= moves; ++i) {
        // Move i lands at i/N of the way, in place and in time.
        long due = std::lround(static_cast<double>(total) * i / moves);
        step(due - done);
        done = due;
        float f = static_cast<float>(i) / static_cast<float>(moves);
        touch(TouchPhase::Moved, {kScriptFinger}, {from + (to - from) * f});
    }
    touch(TouchPhase::Ended, {kScriptFinger}, {to});
}

void Driver::host(const std::vector<std::string_view>& t, std::string_view line) {
    if (t.size() < 2)
        throw BadLine{"expected 'host scale TEXT|ad-available|video-shown|pause|resume|surface W H'"};
    std::string_view what = t[1];
    if (what == "scale") {
        std::string text(restAfter(line, 2));
        fromHostThread([text] { HostHooks::instance().scaleView(text); });
    } else if (what == "ad-available") {
        expectArgs(t, 1, "host ad-available");
        fromHostThread([] { HostHooks::instance().adAvailable(); });
    } else if (what == "video-shown") {
        expectArgs(t, 1, "host video-shown");
        fromHostThread([] { HostHooks::instance().videoShown(); });
    } else if (what == "pause") {
        expectArgs(t, 1, "host pause");
        app_.applicationDidEnterBackground();
    } else if (what == "resume") {
        expectArgs(t, 1, "host resume");
        app_.applicationWillEnterForeground();
    } else if (what == "surface") {
        expectArgs(t, 3, "host surface W H");
        long w = integer(t[2], "the surface width"), h = integer(t[3], "the surface height");
        if (w <= 0 || h <= 0 || w > 16384 || h > 16384)
            throw BadLine{"the surface size must be positive pixels"};
        changeSurface(static_cast<int>(w), static_cast<int>(h));
    } else {
        throw BadLine{"unknown host call '" + shown(what) + "'"};
    }
}

void Driver::shot(std::string_view file) {
    auto& director = Director::instance();
    // The state as it is now, also before the first frame or while the loop is stopped.
    director.drawScene();
    Renderer* r = director.renderer();
    if (!r || !r->saveFrame(std::string(file))) {
        err_ << "script line " << lineNo_ << ": the screenshot " << file << " could not be written\n";
        failed_ = true;
    }
}

Driver::Next Driver::execute(std::string_view line) {
    auto t = split(line);
    std::string_view cmd = t[0];
    if (cmd == "wait") {
        expectArgs(t, 1, "wait SECONDS");
        double s = number(t[1], "the wait");
        if (s < 0) throw BadLine{"the wait cannot be negative"};
        if (s > kMaxWaitSeconds) throw BadLine{"the wait is past the limit of 3600 seconds, not '" + shown(t[1]) + "'"};
        step(std::lround(s * 60));
    } else if (cmd == "frames") {
        expectArgs(t, 1, "frames N");
        long n = integerUpTo(t[1], "the frame count", kMaxFrames);
        if (n < 0) throw BadLine{"the frame count cannot be negative"};
        step(n);
    } else if (cmd == "touch") {
        static constexpr std::pair<std::string_view, TouchPhase> kPhases[] = {
            {"began", TouchPhase::Began},
            {"moved", TouchPhase::Moved},
            {"ended", TouchPhase::Ended},
            {"cancelled", TouchPhase::Cancelled}};
        const char* form = "touch began|moved|ended|cancelled ID X Y [ID X Y ...]";
        if (t.size() < 5 || (t.size() - 2) % 3 != 0) throw BadLine{std::string("expected '") + form + "'"};
        const TouchPhase* phase = nullptr;
        for (auto& [name, p] : kPhases)
            if (t[1] == name) phase = &p;
        if (!phase) throw BadLine{"unknown touch phase '" + shown(t[1]) + "'"};
        std::vector<int> ids;
        std::vector<Vec2> points;
        for (size_t i = 2; i < t.size(); i += 3) {
            long id = integerUpTo(t[i], "the touch id", kMaxTouchId);
            if (id < 0) throw BadLine{"the touch id cannot be negative, not '" + shown(t[i]) + "'"};
            ids.push_back(static_cast<int>(id));
            points.push_back({coordinate(t[i + 1], "x"), coordinate(t[i + 2], "y")});
        }
        touch(*phase, ids, points);
    } else if (cmd == "tap") {
        expectArgs(t, 2, "tap X Y");
        Vec2 p{coordinate(t[1], "x"), coordinate(t[2], "y")};
        touch(TouchPhase::Began, {kScriptFinger}, {p});
        step(1);
        touch(TouchPhase::Ended, {kScriptFinger}, {p});
    } else if (cmd == "drag") {
        expectArgs(t, 6, "drag X1 Y1 X2 Y2 SECONDS MOVES");
        Vec2 a{coordinate(t[1], "x1"), coordinate(t[2], "y1")};
        Vec2 b{coordinate(t[3], "x2"), coordinate(t[4], "y2")};
        double s = number(t[5], "the drag duration");
        long n = integerUpTo(t[6], "the number of moves", kMaxDragMoves);
        if (s < 0) throw BadLine{"the drag duration cannot be negative"};
        if (s > kMaxWaitSeconds)
            throw BadLine{"the drag duration is past the limit of 3600 seconds, not '" + shown(t[5]) + "'"};
        if (n < 1) throw BadLine{"a drag needs at least one move"};
        drag(a, b, s, n);
    } else if (cmd == "key") {
        expectArgs(t, 1, "key back");
        if (t[1] != "back") throw BadLine{"unknown key '" + shown(t[1]) + "' (only 'back')"};
        Director::instance().keypadDispatcher().dispatchBackKey();
    } else if (cmd == "host") {
        host(t, line);
    } else if (cmd == "bridge") {
        std::string json(restAfter(line, 1));
        if (json.empty()) throw BadLine{"expected 'bridge JSON'"};
        fromHostThread([json] { HostHooks::instance().bridgeMessage(json); });
    } else if (cmd == "dump") {
        expectArgs(t, 0, "dump");
        out_ << makeDump(Clock::now(), frame_, EventLog::instance().take()) << '\n';
    } else if (cmd == "shot") {
        std::string_view file = restAfter(line, 1);
        if (file.empty()) throw BadLine{"expected 'shot FILE'"};
        shot(file);
    } else if (cmd == "quit") {
        expectArgs(t, 0, "quit");
        return Next::Quit;
    } else {
        throw BadLine{"unknown command '" + shown(cmd) + "'"};
    }
    return Next::Continue;
}

int Driver::run(std::istream& script) {
    if (!app_.run()) {
        err_ << "the game did not launch\n";
        return 1;
    }
    // What the launch made autoreleased goes now, as after any frame.
    AutoreleasePool::instance().drain();

    std::string raw;
    while (std::getline(script, raw)) {
        ++lineNo_;
        std::string_view line = trim(raw);
        if (line.empty() || line.front() == '#') continue;
        Next next;
        try {
            if (line.size() > kMaxLineBytes) throw BadLine{"the line is longer than 1 MiB"};
            next = execute(line);
        } catch (const BadLine& bad) {
            out_.flush();
            err_ << "script line " << lineNo_ << ": " << bad.reason << ": " << shown(line) << '\n';
            err_.flush();
            return 2;
        }
        out_.flush();
        if (next == Next::Quit) return failed_ ? 1 : 0;
    }
    // A script that stops being readable (a device error, a folder) is not a script
    // played through.
    if (script.bad()) {
        out_.flush();
        err_ << "script line " << lineNo_ + 1 << ": the script could not be read any further\n";
        err_.flush();
        return 2;
    }
    return failed_ ? 1 : 0;
}

}  // namespace

Vec2 designToView(Vec2 d) {
    auto& director = Director::instance();
    const Size win = director.winSize();
    return director.convertToUI({d.x * win.width / kDesignWidth, d.y * win.height / kDesignHeight});
}

Vec2 viewToDesign(Vec2 view) {
    auto& director = Director::instance();
    const Size win = director.winSize();
    const Vec2 gl = director.convertToGL(view);
    Vec2 d{static_cast<float>(double(gl.x) * kDesignWidth / win.width),
           static_cast<float>(double(gl.y) * kDesignHeight / win.height)};
    // The axes map on their own: each is walked float by float to the one that lands
    // exactly, nearest first.
    auto settle = [&](float& v, auto landed, float want) {
        const float start = v;
        float up = start, down = start;
        for (int step = 0; step < 256; ++step) {
            if (landed(up) == want) return void(v = up);
            if (landed(down) == want) return void(v = down);
            up = std::nextafter(up, HUGE_VALF);
            down = std::nextafter(down, -HUGE_VALF);
        }
    };
    settle(d.x, [&](float x) { return designToView({x, d.y}).x; }, view.x);
    settle(d.y, [&](float y) { return designToView({d.x, y}).y; }, view.y);
    return d;
}

int runDriver(const HostOptions& options, Application& app, std::istream& script, std::ostream& out,
              std::ostream& err) {
    // A run starts from nothing a previous run in the same process left behind:
    // textures are sized for this run's frame, and "reported missing" is said again.
    Director::reset();
    SpriteFrameCache::purge();
    TextureCache::purge();
    HostBridge::instance().clear();
    Clock::reset();
    TaskQueue::instance().clear();
    srand48(options.seed.value_or(kDefaultSeed));

    auto& events = EventLog::instance();
    const bool wasEnabled = events.enabled();
    events.clear();
    events.setEnabled(true);
    // Every log line is an event too, in order with the rest.
    int sink = addLogSink([](LogPriority, const std::string& text) {
        EventLog::instance().record("log", {{"text", text}});
    });

    applyHostOptions(options);
    auto audio = std::make_unique<RecordingAudioPlayer>();
    if (!options.assetsDir.empty()) audio->setAssetRoot(options.assetsDir);
    AudioPlayer::setInstance(std::move(audio));
    std::string rendererError;
    auto renderer = makeHostRenderer(options.renderer, rendererError);
    if (!renderer) {
        err << "tumblewick: " << rendererError << '\n';
        removeLogSink(sink);
        events.setEnabled(wasEnabled);
        return 2;
    }
    Director::instance().setRenderer(std::move(renderer));
    // Nobody watches a headless run between its screenshots, which draw for themselves;
    // what the game draws into render textures is made when a screenshot shows it.
    Director::instance().setDrawsEveryFrame(false);
    RenderTexture::setKeepsDrawingForLater(true);

    int code = Driver(options, app, out, err).run(script);
    out.flush();
    RenderTexture::setKeepsDrawingForLater(false);

    removeLogSink(sink);
    events.setEnabled(wasEnabled);
    return code;
}

}  // namespace tw
