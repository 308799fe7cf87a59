#include "host/DesktopHost.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <cmath>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>
#include <chrono>
#include <optional>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/app/Application.h"
#include "engine/app/Director.h"
#include "engine/app/HostHooks.h"
#include "engine/app/TransitionScene.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/recording/RecordingAudioPlayer.h"
#include "engine/audio/sdl/SdlAudioPlayer.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/EventLog.h"
#include "engine/base/Log.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/MessageBox.h"
#include "engine/platform/TaskQueue.h"
#include "engine/render/PixmanRenderer.h"
#include "engine/render/TextureCache.h"
#include "host/RendererChoice.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "host/Driver.h"
#include "host/Dump.h"
#include "host/HostSetup.h"

namespace tw {
namespace {

// A frame never advances the game by more than this: after a stall (a dragged window,
// a debugger stop) the game slows down instead of jumping.
constexpr double kMaxFrameTime = 0.1;
constexpr int kMouseFinger = 0;
// The two fingers a mouse-wheel pinch is made of, well clear of the touch screen's.
constexpr int kPinchFingers = 1000;
// Half the gap between them (frame pixels) and how much one notch spreads them.
constexpr float kPinchHalfGap = 8;
constexpr float kPinchStep = 1.1f;
// How long a message box stays in the window's title.
constexpr double kNoticeSeconds = 4.0;

// The host's own side, on keys: squeeze requests and the video-ad callbacks, each from a
// thread of the host's own as a device host calls them.
void fromHostThread(void (*call)()) {
    try {
        std::thread(call).join();
    } catch (const std::system_error& e) {
        logError("Window: no host thread could be started (%s); calling on the main thread", e.what());
        call();
    }
}

// While recording, every frame is exactly this much game time, as headless.
constexpr double kRecordedFrame = 1.0 / 60;

// Set while the window's own side works (the sounding half of the recording player, the
// window opening and presenting): what it logs, which the headless driver has no
// counterpart of, is no event of the recording.
thread_local bool tWindowSide = false;
struct WindowSide {
    WindowSide() { tWindowSide = true; }
    ~WindowSide() { tWindowSide = false; }
};

// While recording: the sound device plays, and a recording player beside it keeps the
// state the game asks about and writes the "sound" events, exactly as the headless
// driver's player does, so that what the game decides and what the dumps say is the
// same in the window and in the replay.
class TeeAudioPlayer : public AudioPlayer {
public:
    TeeAudioPlayer(std::unique_ptr<AudioPlayer> sound, const std::string& assets) : sound_(std::move(sound)) {
        if (!assets.empty()) rec_.setAssetRoot(assets);
    }
    EffectId playEffect(const std::string& file, bool loop) override {
        EffectId id = rec_.playEffect(file, loop);
        ids_[id] = side()->playEffect(file, loop);
        return id;
    }
    void stopEffect(EffectId id) override {
        side()->stopEffect(mapped(id));
        rec_.stopEffect(id);
        ids_.erase(id);
    }
    void stopAllEffects() override {
        side()->stopAllEffects();
        rec_.stopAllEffects();
        ids_.clear();
    }
    void pauseEffect(EffectId id) override {
        side()->pauseEffect(mapped(id));
        rec_.pauseEffect(id);
    }
    void resumeEffect(EffectId id) override {
        side()->resumeEffect(mapped(id));
        rec_.resumeEffect(id);
    }
    void pauseAllEffects() override {
        side()->pauseAllEffects();
        rec_.pauseAllEffects();
    }
    void resumeAllEffects() override {
        side()->resumeAllEffects();
        rec_.resumeAllEffects();
    }
    void preloadEffect(const std::string& f) override {
        side()->preloadEffect(f);
        rec_.preloadEffect(f);
    }
    void unloadEffect(const std::string& f) override {
        side()->unloadEffect(f);
        rec_.unloadEffect(f);
    }
    void setEffectsVolume(float v) override {
        side()->setEffectsVolume(v);
        rec_.setEffectsVolume(v);
    }
    float effectsVolume() const override { return rec_.effectsVolume();
    }
    std::vector<EffectId> liveEffects() const override { return rec_.liveEffects();
    }
    void playMusic(const std::string& f, bool loop) override {
        side()->playMusic(f, loop);
        rec_.playMusic(f, loop);
    }
    void stopMusic(bool release) override {
        side()->stopMusic(release);
        rec_.stopMusic(release);
    }
    void pauseMusic() override {
        side()->pauseMusic();
        rec_.pauseMusic();
    }
    void resumeMusic() override {
        side()->resumeMusic();
        rec_.resumeMusic();
    }
    void rewindMusic() override {
        side()->rewindMusic();
        rec_.rewindMusic();
    }
    void preloadMusic(const std::string& f) override {
        side()->preloadMusic(f);
        rec_.preloadMusic(f);
    }
    bool isMusicPlaying() const override { return rec_.isMusicPlaying();
    }
    bool willPlayMusic() const override { return rec_.willPlayMusic();
    }
    void setMusicVolume(float v) override {
        side()->setMusicVolume(v);
        rec_.setMusicVolume(v);
    }
    float musicVolume() const override { return rec_.musicVolume();
    }
    std::string musicFile() const override { return rec_.musicFile();
    }
    bool musicLoops() const override { return rec_.musicLoops();
    }

private:
    // The sounding player, with its log lines kept out of the events for one call.
    struct Side {
        AudioPlayer& p;
        WindowSide mark;
        Side(AudioPlayer& player) : p(player) {}
        AudioPlayer* operator->() { return &p; }
    };
    Side side() { return Side(*sound_);
    }
    EffectId mapped(EffectId id) const {
        auto it = ids_.find(id);
        return it == ids_.end() ? kNoEffect : it->second;
    }
    std::unique_ptr<AudioPlayer> sound_;
    RecordingAudioPlayer rec_;
    std::map<EffectId, EffectId> ids_;
};

// What the player does in the window, written as a driver script with its timing: the
// frames between events, touches in design units that land on exactly the same view
// pixels, the keys and host calls. F9 writes a "dump" line and the window's own dump to
// FILE.dumps, and one more is written when the window closes: a headless replay of the
// script prints exactly those dumps.
class Recorder {
public:
    bool open(const HostOptions& o, long seed, std::ostream& err) {
        path_ = o.recordPath;
        options_ = o;
        seed_ = seed;
        script_.open(path_, std::ios::trunc);
        dumps_.open(path_ + ".dumps", std::ios::trunc);
        if (!script_ || !dumps_) {
            err << "tumblewick: the recording " << path_ << " cannot be written\n";
            return false;
        }
        // The replay starts from the settings as they are now.
        std::string settings = path_ + ".settings.xml";
        std::error_code ec;
        std::filesystem::remove(settings, ec);
        if (!o.settingsFile.empty() && std::filesystem::exists(o.settingsFile, ec))
            std::filesystem::copy_file(o.settingsFile, settings, ec);
        return true;
    }
    // The replay command, once the window is open: its frame is the window's drawing
    // area, which may not be the size asked for.
    void start(Size frameSize) {
        const HostOptions& o = options_;
        char frame[64];
        std::snprintf(frame, sizeof frame, "%dx%d", static_cast<int>(frameSize.width), static_cast<int>(frameSize.height));
        script_ << "# Recorded in the window. Replay with (on a fresh copy of " << path_ << ".settings.xml"
                << " when there is one):\n"
                << "# tumblewick --headless --seed " << seed_ << " --frame " << frame
                << (o.assetsDir.empty() ? "" : " --assets " + o.assetsDir)
                << (o.language.empty() ? "" : " --language " + o.language) << " --settings COPY --script " << path_
                << "\n";
        script_.flush();
    }
    void frame() {
        ++pending_;
        ++frames_;
    }
    void line(const std::string& l) {
        if (pending_ > 0) script_ << "frames " << pending_ << '\n';
        pending_ = 0;
        script_ << l << '\n';
        script_.flush();
    }
    // Writes the touch; returns the view points the script's line lands on.
    std::vector<Vec2> touches(TouchPhase phase, const std::vector<int>& ids, const std::vector<Vec2>& view) {
        static const char* const kPhase[] = {"began", "moved", "ended", "cancelled"};
        std::string l = std::string("touch ") + kPhase[static_cast<int>(phase)];
        std::vector<Vec2> landed;
        for (size_t i = 0; i < ids.size() && i < view.size(); ++i) {
            const Vec2 d = viewToDesign(view[i]);
            char buf[96];
            std::snprintf(buf, sizeof buf, " %d %.9g %.9g", ids[i], d.x, d.y);
            l += buf;
            landed.push_back(designToView(d));
        }
        line(l);
        return landed;
    }
    Vec2 touch(TouchPhase phase, int id, Vec2 view) { return touches(phase, {id}, {view}).front(); }
    void dump() {
        line("dump");
        dumps_ << makeDump(Clock::now(), frames_, EventLog::instance().take()) << '\n';
        dumps_.flush();
    }
    void close() {
        dump();
        line("quit");
    }

private:
    std::string path_;
    HostOptions options_;
    long seed_ = 0;
    std::ofstream script_, dumps_;
    long pending_ = 0;
    uint64_t frames_ = 0;
};

// The layer the running screen squeezes: mid-transition, the incoming screen's.
const Node* squeezedLayer() {
    Scene* scene = Director::instance().runningScene();
    if (auto* t = dynamic_cast<TransitionScene*>(scene)) scene = t->inScene();
    if (!scene || scene->children().empty()) return nullptr;
    return scene->children().front();
}

// The name SDL's GL driver gives itself (GL_RENDERER), asked in a child process made
// for it, so that whatever the driver loads and starts (a software rasteriser keeps a
// thread per core and tens of megabytes) goes with that process. Empty when the child
// could make no GL context; none when it could not be asked. Only before SDL is up
// here (the child must not share this process's display connection), and only while
// this process has one thread (a child forked from more may find a lock held forever).
std::optional<std::string> askGlDriverName() {
    std::error_code ec;
    const auto tasks = std::distance(std::filesystem::directory_iterator("/proc/self/task", ec),
                                     std::filesystem::directory_iterator());
    if (ec || tasks != 1) return std::nullopt;
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        close(fds[0]);
        std::string name;
        if (SDL_Init(SDL_INIT_VIDEO) == 0) {
            if (SDL_Window* w = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN)) {
                if (SDL_GLContext gl = SDL_GL_CreateContext(w)) {
                    using GetString = const unsigned char* (*)(unsigned);
                    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
                    if (const unsigned char* n = getString ? getString(0x1F01) : nullptr)  // GL_RENDERER
                        name = reinterpret_cast<const char*>(n);
                    SDL_GL_DeleteContext(gl);
                }
                SDL_DestroyWindow(w);
            }
        }
        name = "ok:" + name;
        [[maybe_unused]] const ssize_t n = write(fds[1], name.data(), name.size());
        // Nothing of this process's state is torn down twice: no destructors, no atexit.
        _exit(0);
    }
    close(fds[1]);
    std::string answer;
    char buf[256];
    // A driver that hangs does not hold the window up for long.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd p{fds[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        answer.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    if (answer.rfind("ok:", 0) != 0) return std::nullopt;
    return answer.substr(3);
}

class DesktopWindow {
public:
    DesktopWindow(Application& app, Renderer& frame, Recorder* rec) : app_(app), frame_(frame), rec_(rec) {}
    ~DesktopWindow();
    bool open(Size frame, Presenter presenter, std::ostream& err);
    bool softwareGl() const;
    bool ready() const { return renderer_ != nullptr; }
    // The platform message box, as a notice in the window's title for a few seconds.
    void showMessageBoxes();
    void run();

private:
    void handle(const SDL_Event& e);
    // Window coordinates (the window system's, which a dense display counts in units of
    // more than one pixel) to the frame's pixels.
    Vec2 toFrame(float x, float y) const;
    // The frame follows the window's drawing area, pixel for pixel.
    void followDrawable();
    // F10: the next of the shapes phones and tablets have.
    void nextShape();
    void touch(TouchPhase phase, int id, Vec2 framePixels);
    void fingerTouch(TouchPhase phase, const SDL_TouchFingerEvent& f);
    void cancelAll();
    // One wheel notch under the mouse: a two-finger touch whose second finger moves away
    // from (or towards) the first by `factor`, the first staying put.
    void wheelPinch(float factor);
    // Shows the frame composited last: only its new rectangles where it can.
    void present();
    // True when there was a banner to draw.
    bool drawBanner();
    void hostKey(SDL_Keycode key);

    Application& app_;
    Renderer& frame_;
    Recorder* rec_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureW_ = 0, textureH_ = 0;
    // SDL's software renderer is presenting; the banner was drawn last time.
    bool software_ = false;
    bool bannerShown_ = false;
    std::vector<SDL_Rect> rects_;
    bool quit_ = false;
    bool exposed_ = true;
    uint64_t presented_ = 0;
    bool background_ = false;
    bool mouseDown_ = false;
    // Where the game last heard the mouse finger, in frame pixels.
    Vec2 mouseAt_;
    // The frame size last found strange (a drawing area without pixels), said once.
    int strangeW_ = -1, strangeH_ = -1;
    // SDL's finger ids are large and arbitrary; the game gets small ones, reused.
    std::map<SDL_FingerID, int> fingers_;
    std::map<int, Vec2> fingerAt_;
    double noticeUntil_ = 0;
};

DesktopWindow::~DesktopWindow() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

// Whether the renderer just made draws through a GL driver that runs on the processor
// (Mesa's llvmpipe or softpipe, a software rasteriser).
bool DesktopWindow::softwareGl() const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString || !SDL_GL_GetCurrentContext()) return false;
    const unsigned char* name = getString(0x1F01);  // GL_RENDERER
    return name && isSoftwareRasteriser(reinterpret_cast<const char*>(name));
}

bool DesktopWindow::open(Size frame, Presenter presenter, std::ostream& err) {
    const int fw = static_cast<int>(frame.width), fh = static_cast<int>(frame.height);
    // The window keeps the frame's shape and fits on the screen.
    int w = fw, h = fh;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        double fit = std::min({1.0, 0.9 * usable.w / fw, 0.9 * usable.h / fh});
        w = std::max(1, static_cast<int>(fw * fit));
        h = std::max(1, static_cast<int>(fh * fit));
    }
    window_ = SDL_CreateWindow("Tumblewick", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        err << "tumblewick: no window could be opened (" << SDL_GetError() << ")\n";
        return false;
    }
    // A frame drawn on the GPU through our own EGL context comes back to memory and is
    // shown without GL: the window system's GL and ours must not share the thread. Nor
    // is GL loaded where it would only rasterise on the processor: its threads and
    // memory would stay for the whole run, to make a copy no faster.
    if (!dynamic_cast<PixmanRenderer*>(&frame_) || presenter == Presenter::Software) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_ && presenter == Presenter::Accelerated) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    } else if (!renderer_) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        // The frame is already composited: a GL driver that rasterises on the processor
        // would only add a second pass over every pixel. The plain copy is cheaper then.
        if (renderer_ && softwareGl()) {
            SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
            // Nor may the window's own surface be put on screen through that driver.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
    }
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        err << "tumblewick: the window cannot be drawn to (" << SDL_GetError() << ")\n";
        return false;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        logInfo("Window: presenting with SDL's %s renderer", info.name);
        software_ = info.name && std::strcmp(info.name, "software") == 0;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // No logical size: the game draws the margins around its window itself, into a frame
    // as large as the window's drawing area, which is shown pixel for pixel.
    int dw = 0, dh = 0;
    if (SDL_GetRendererOutputSize(renderer_, &dw, &dh) == 0 && dw > 0 && dh > 0)
        Director::instance().setFrameSize({static_cast<float>(dw), static_cast<float>(dh)});
    if (rec_) rec_->start(Director::instance().frameSize());
    return true;
}

Vec2 DesktopWindow::toFrame(float x, float y) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const Size frame = Director::instance().frameSize();
    return {w > 0 ? x * frame.width / static_cast<float>(w) : x, h > 0 ? y * frame.height / static_cast<float>(h) : y};
}

void DesktopWindow::followDrawable() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) {
        WindowSide mark;
        logError("Window: the size of the drawing area is unknown (%s); the frame stays as it was", SDL_GetError());
        return;
    }
    const Size frame = Director::instance().frameSize();
    if (static_cast<float>(w) == frame.width && static_cast<float>(h) == frame.height) return;
    if (w <= 0 || h <= 0) {
        // A window folded away to nothing: the game keeps its frame until there is one.
        if (w != strangeW_ || h != strangeH_) {
            WindowSide mark;
            logInfo("Window: a %dx%d drawing area cannot be drawn on; the frame stays %dx%d", w, h,
                    static_cast<int>(frame.width), static_cast<int>(frame.height));
        }
        strangeW_ = w;
        strangeH_ = h;
        return;
    }
    // To the game this is a new surface of that size, as it is to a replay of the recording.
    if (rec_) rec_->line("host surface " + std::to_string(w) + " " + std::to_string(h));
    changeSurface(w, h);
}

void DesktopWindow::nextShape() {
    WindowSide mark;
    // Portrait, as phones and tablets are held: 2:3, 16:9, 20:9 and 3:4.
    static constexpr struct {
        int w, h;
        const char* name;
    } kShapes[] = {{2, 3, "2:3"}, {9, 16, "16:9"}, {9, 20, "20:9"}, {3, 4, "3:4"}};
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (w <= 0 || h <= 0) return;
    // The shape after the one the window is nearest to now.
    size_t nearest = 0;
    double best = HUGE_VAL;
    for (size_t i = 0; i < std::size(kShapes); ++i) {
        const double off = std::fabs(std::log(double(w) / h * kShapes[i].h / kShapes[i].w));
        if (off < best) {
            best = off;
            nearest = i;
        }
    }
    const auto& shape = kShapes[(nearest + 1) % std::size(kShapes)];
    // As tall as the screen allows, as the window opened; narrower if the screen is. With
    // no screen to go by, the window keeps its height.
    int nh = h, nw = static_cast<int>(std::lround(double(h) * shape.w / shape.h));
    SDL_Rect usable;
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    if (SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        const double fit = std::min(0.9 * usable.w / shape.w, 0.9 * usable.h / shape.h);
        nw = static_cast<int>(std::lround(fit * shape.w));
        nh = static_cast<int>(std::lround(fit * shape.h));
    }
    nw = std::max(1, nw);
    nh = std::max(1, nh);
    // A maximised window would not take a size of its own.
    SDL_RestoreWindow(window_);
    SDL_SetWindowSize(window_, nw, nh);
    const std::string notice = std::string("Tumblewick - ") + shape.name;
    SDL_SetWindowTitle(window_, notice.c_str());
    noticeUntil_ = static_cast<double>(SDL_GetTicks()) / 1000 + kNoticeSeconds;
    logInfo("Window: %s, %dx%d", shape.name, nw, nh);
}

void DesktopWindow::showMessageBoxes() {
    MessageBox::setPresenter([this](const std::string& text, const std::string& title) {
        std::string notice = "Tumblewick - " + title;
        if (text != title) notice += ": " + text;
        SDL_SetWindowTitle(window_, notice.c_str());
        noticeUntil_ = static_cast<double>(SDL_GetTicks()) / 1000 + kNoticeSeconds;
    });
}

void DesktopWindow::touch(TouchPhase phase, int id, Vec2 at) {
    // Recording, the game gets the point as the script will give it back: not every
    // float of a finger's position is one a design point lands on.
    if (rec_) at = rec_->touch(phase, id, at);
    Director::instance().touchDispatcher().handleTouches(phase, {id}, {at});
}

void DesktopWindow::fingerTouch(TouchPhase phase, const SDL_TouchFingerEvent& f) {
    // A finger's place is a fraction of the window's size.
    const Size frame = Director::instance().frameSize();
    const Vec2 at{f.x * frame.width, f.y * frame.height};
    int id;
    if (phase == TouchPhase::Began) {
        if (fingers_.count(f.fingerId)) return;
        id = kMouseFinger + 1;
        while (fingerAt_.count(id)) ++id;
        fingers_[f.fingerId] = id;
    } else {
        auto it = fingers_.find(f.fingerId);
        if (it == fingers_.end()) return;  // went down before the window heard of it
        id = it->second;
    }
    fingerAt_[id] = at;
    touch(phase, id, at);
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        fingers_.erase(f.fingerId);
        fingerAt_.erase(id);
    }
}

void DesktopWindow::wheelPinch(float factor) {
    int wx = 0, wy = 0;
    SDL_GetMouseState(&wx, &wy);
    const Vec2 at = toFrame(static_cast<float>(wx), static_cast<float>(wy));
    const Vec2 a{at.x - kPinchHalfGap, at.y}, from{at.x + kPinchHalfGap, at.y};
    const Vec2 to{a.x + 2 * kPinchHalfGap * factor, at.y};
    TouchDispatcher& touches = Director::instance().touchDispatcher();
    const std::vector<int> ids{kPinchFingers, kPinchFingers + 1};
    // Recording, each event is written and the game gets its points as the script gives them.
    auto send = [&](TouchPhase phase, std::vector<Vec2> at) {
        if (rec_) at = rec_->touches(phase, ids, at);
        touches.handleTouches(phase, ids, at);
    };
    send(TouchPhase::Began, {a, from});
    send(TouchPhase::Moved, {a, to});
    send(TouchPhase::Ended, {a, to});
}

// Nobody is left holding a finger the window will not report the end of.
void DesktopWindow::cancelAll() {
    if (mouseDown_) {
        mouseDown_ = false;
        touch(TouchPhase::Cancelled, kMouseFinger, mouseAt_);
    }
    for (auto& [id, at] : fingerAt_) touch(TouchPhase::Cancelled, id, at);
    fingers_.clear();
    fingerAt_.clear();
}

void DesktopWindow::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || mouseDown_)
                break;
            mouseDown_ = true;
            mouseAt_ = toFrame(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            touch(TouchPhase::Began, kMouseFinger, mouseAt_);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            mouseAt_ = toFrame(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            touch(TouchPhase::Moved, kMouseFinger, mouseAt_);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_)
                break;
            mouseDown_ = false;
            mouseAt_ = toFrame(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            touch(TouchPhase::Ended, kMouseFinger, mouseAt_);
            break;
        case SDL_MOUSEWHEEL:
            // Not while the mouse is down: that finger is painting or dragging.
            if (e.wheel.which == SDL_TOUCH_MOUSEID || mouseDown_ || e.wheel.y == 0) break;
            wheelPinch(e.wheel.y > 0 ? kPinchStep : 1 / kPinchStep);
            break;
        case SDL_FINGERDOWN:
            fingerTouch(TouchPhase::Began, e.tfinger);
            break;
        case SDL_FINGERMOTION:
            fingerTouch(TouchPhase::Moved, e.tfinger);
            break;
        case SDL_FINGERUP:
            fingerTouch(TouchPhase::Ended, e.tfinger);
            break;
        case SDL_KEYDOWN:
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE ||
                e.key.keysym.sym == SDLK_AC_BACK) {
                if (rec_) rec_->line("key back");
                Director::instance().keypadDispatcher().dispatchBackKey();
            } else if (e.key.keysym.sym == SDLK_F9 && rec_) {
                rec_->dump();
            } else if (e.key.keysym.sym == SDLK_F10) {
                nextShape();
            } else
                hostKey(e.key.keysym.sym);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && !background_) {
                cancelAll();
                background_ = true;
                if (rec_) rec_->line("host pause");
                app_.applicationDidEnterBackground();
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && background_) {
                background_ = false;
                if (rec_) rec_->line("host resume");
                app_.applicationWillEnterForeground();
            } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                       e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
                // Another size, or a display of another density: the frame follows, and
                // what was shown is shown again.
                followDrawable();
                exposed_ = true;
            } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                // The window system lost what was shown: show the frame again.
                exposed_ = true;
            }
            break;
        default:
            break;
    }
}

void DesktopWindow::hostKey(SDL_Keycode key) {
    if (rec_) {
        switch (key) {
        case SDLK_F5: rec_->line("host scale 90"); break;
        case SDLK_F6: rec_->line("host scale 99"); break;
        case SDLK_F7: rec_->line("host ad-available"); break;
        case SDLK_F8: rec_->line("host video-shown"); break;
        default: break;
        }
    }
    switch (key) {
    case SDLK_F5: fromHostThread([] { HostHooks::instance().scaleView("90"); }); break;
    case SDLK_F6: fromHostThread([] { HostHooks::instance().scaleView("99"); }); break;
    case SDLK_F7: fromHostThread([] { HostHooks::instance().adAvailable(); }); break;
    case SDLK_F8: fromHostThread([] { HostHooks::instance().videoShown(); }); break;
    default: break;
    }
}

// A plain strip where the host's banner would be: the part of the window the squeezed
// screen no longer covers (its layer is anchored at the top, so the strip is at the bottom).
bool DesktopWindow::drawBanner() {
    const Node* layer = squeezedLayer();
    if (!layer) return false;
    const float scaleY = std::fabs(layer->scaleY());
    if (!(scaleY < 1.0f)) return false;
    auto& director = Director::instance();
    const float freedPoints = director.winSize().height * (1.0f - scaleY);
    const float px = director.contentScale();
    const Vec2 offset = director.viewOffset();
    SDL_Rect strip;
    strip.x = static_cast<int>(std::floor(offset.x));
    strip.w = static_cast<int>(std::ceil(director.winSize().width * px));
    strip.h = static_cast<int>(std::ceil(freedPoints * px));
    strip.y = textureH_ - static_cast<int>(std::floor(offset.y)) - strip.h;
    if (strip.h <= 0) return false;
    SDL_SetRenderDrawColor(renderer_, 236, 236, 228, 255);
    SDL_RenderFillRect(renderer_, &strip);
    SDL_SetRenderDrawColor(renderer_, 120, 120, 112, 255);
    SDL_RenderDrawRect(renderer_, &strip);
    return true;
}

void DesktopWindow::present() {
    WindowSide mark;
    auto& director = Director::instance();
    // Only the frame composited right after the one on show can be shown in part: the
    // rectangles it redrew are all that differ from it.
    const bool next = director.compositedFrames() == presented_ + 1 && !exposed_;
    presented_ = director.compositedFrames();
    exposed_ = false;
    const RenderTarget* last = lastFrame(frame_);
    if (!last) return;
    pixman_image_t* img = last->image();
    int w = pixman_image_get_width(img), h = pixman_image_get_height(img);
    bool whole = !next || director.lastFrameWhole();
    if (!texture_ || w != textureW_ || h != textureH_) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!texture_) {
            logError("Window: no %dx%d texture for the frame (%s)", w, h, SDL_GetError());
            return;
        }
        textureW_ = w;
        textureH_ = h;
        whole = true;
    }
    // The frame is opaque (it is cleared to black first), so premultiplied and straight
    // colours are the same and the pixels go up as they are.
    const auto* pixels = static_cast<const uint8_t*>(static_cast<void*>(pixman_image_get_data(img)));
    const int stride = pixman_image_get_stride(img);
    rects_.clear();
    if (!whole)
        for (const PixelBox& b : director.lastDamage()) {
            const int x0 = std::clamp(b.x0, 0, w), y0 = std::clamp(b.y0, 0, h);
            const int x1 = std::clamp(b.x1, 0, w), y1 = std::clamp(b.y1, 0, h);
            if (x0 < x1 && y0 < y1) rects_.push_back({x0, y0, x1 - x0, y1 - y0});
        }
    if (whole) {
        SDL_UpdateTexture(texture_, nullptr, pixels, stride);
    } else {
        for (const SDL_Rect& r : rects_)
            SDL_UpdateTexture(texture_, &r, pixels + static_cast<size_t>(r.y) * stride + size_t(r.x) * 4, stride);
    }
    // SDL's own software renderer draws straight into the window's surface, which keeps
    // what it was last shown: there only the new rectangles need drawing and sending to
    // the screen. The banner, drawn over the frame, is drawn anew with all of it.
    int ow = 0, oh = 0;
    const bool inPlace = software_ && !whole && !bannerShown_ && SDL_GetRendererOutputSize(renderer_, &ow, &oh) == 0 &&
                         ow == w && oh == h;
    if (inPlace) {
        for (const SDL_Rect& r : rects_) SDL_RenderCopy(renderer_, texture_, &r, &r);
        SDL_RenderFlush(renderer_);
        if (!rects_.empty() && SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size())) != 0)
            SDL_RenderPresent(renderer_);
    } else {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        bannerShown_ = drawBanner();
        SDL_RenderPresent(renderer_);
    }
    if (noticeUntil_ > 0 && static_cast<double>(SDL_GetTicks()) / 1000 > noticeUntil_) {
        noticeUntil_ = 0;
        SDL_SetWindowTitle(window_, "Tumblewick");
    }
}

void DesktopWindow::run() {
    auto& director = Director::instance();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    auto seconds = [freq] { return static_cast<double>(SDL_GetPerformanceCounter()) / freq; };
    double last = seconds();
    double due = last;
    while (!quit_) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
        if (quit_) break;
        if (rec_) {
            // Exactly 1/60 s of game time a frame, paced by the clock; behind it, the
            // game slows down rather than taking longer steps.
            const double now = seconds();
            if (now < due) {
                SDL_Delay(static_cast<Uint32>((due - now) * 1000));
                continue;
            }
            due = std::max(due + kRecordedFrame, now - kMaxFrameTime);
            director.mainLoop(kRecordedFrame);
            rec_->frame();
            if (director.compositedFrames() != presented_ || exposed_) present();
            continue;
        }
        double interval = std::max(0.001, director.animationInterval());
        double now = seconds();
        double dt = now - last;
        if (dt < interval) {
            SDL_Delay(static_cast<Uint32>((interval - dt) * 1000));
            continue;
        }
        last = now;
        director.mainLoop(std::min(dt, kMaxFrameTime));
        // An unchanged frame is neither composited nor shown again.
        if (director.compositedFrames() != presented_ || exposed_) present();
    }
}

}  // namespace

int runDesktop(const HostOptions& options, Application& app, std::ostream& err) {
#if defined(__GLIBC__)
    // Pictures and the renderer's kept copies are large and made rarely: each in a
    // mapping of its own, so that what a screen lets go of leaves the process at once
    // instead of lying in the heap between what the next screen holds.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    // Decided before SDL is up: asking the GL driver takes a process of its own. A frame
    // drawn on the GPU is shown with the plain copy anyway.
    Presenter presenter = Presenter::Software;
    if (options.renderer != "gles") {
        const bool gpu = gpuPresent();
        const std::optional<std::string> driver = gpu ? askGlDriverName() : std::nullopt;
        presenter = choosePresenter(gpu, driver);
        WindowSide mark;
        if (!gpu)
            logInfo("Window: no GPU here; the frame is shown without GL");
        else if (!driver)
            logInfo("Window: the GL driver could not be asked its name");
        else if (presenter == Presenter::Software)
            logInfo("Window: the GL driver '%s' rasterises on the processor; the frame is shown without it",
                    driver->c_str());
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        err << "tumblewick: no display available (" << SDL_GetError()
            << "); the game can still be played headless: tumblewick --headless --script FILE\n";
        return kNoDisplayExitCode;
    }
    // With no display SDL falls back to a driver that shows nothing; a window nobody can
    // see is no window, unless someone asked for exactly that driver.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const bool invisible =
        driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (invisible && !(asked && *asked)) {
        SDL_Quit();
        err << "tumblewick: no display available (only SDL's '" << driver
            << "' video driver works here); the game can still be played headless: "
               "tumblewick --headless --script FILE\n";
        return kNoDisplayExitCode;
    }
    int code = 0;
    {
        const long seed = options.seed ? *options.seed : static_cast<long>(std::time(nullptr));
        std::unique_ptr<Recorder> recorder;
        int sink = -1;
        auto& events = EventLog::instance();
        const bool eventsWere = events.enabled();
        if (!options.recordPath.empty()) {
            recorder = std::make_unique<Recorder>();
            if (!recorder->open(options, seed, err)) {
                SDL_Quit();
                return 2;
            }
            // From here on as the headless driver starts a run, so that the replay
            // starts from the same state and its dumps say the same.
            Director::reset();
            SpriteFrameCache::purge();
            TextureCache::purge();
            HostBridge::instance().clear();
            Clock::reset();
            TaskQueue::instance().clear();
            events.clear();
            events.setEnabled(true);
            sink = addLogSink([](LogPriority, const std::string& text) {
                if (!tWindowSide) EventLog::instance().record("log", {{"text", text}});
            });
        }
        srand48(seed);
        applyHostOptions(options);
        std::string rendererError;
        auto frame = makeHostRenderer(options.renderer, rendererError);
        if (!frame) {
            err << "tumblewick: " << rendererError << '\n';
            if (sink >= 0) {
                removeLogSink(sink);
                events.setEnabled(eventsWere);
            }
            SDL_Quit();
            return 2;
        }
        Renderer& frameRef = *frame;
        Director::instance().setRenderer(std::move(frame));
        Director::instance().setSkipsUnchangedFrames(true);
        // Only what changed is composited and shown.
        Director::instance().setDamageOnly(true);

        DesktopWindow window(app, frameRef, recorder.get());
        bool opened;
        {
            WindowSide mark;
            opened = window.open(options.frame, presenter, err);
        }
        if (opened) window.showMessageBoxes();
        if (!window.ready()) {
            code = kNoDisplayExitCode;
        } else {
            // The sound device last: its thread reads SDL's hints, which nothing guards,
            // so every hint is set (the window's too) before that thread starts, and none
            // after it.
            std::unique_ptr<AudioPlayer> sound;
            {
                WindowSide mark;
                sound = SdlAudioPlayer::create(options.assetsDir);
                if (!sound) {
                    logInfo("Sound: no sound device, playing silently");
                    auto silent = std::make_unique<RecordingAudioPlayer>();
                    if (!options.assetsDir.empty()) silent->setAssetRoot(options.assetsDir);
                    sound = std::move(silent);
                }
            }
            if (recorder) sound = std::make_unique<TeeAudioPlayer>(std::move(sound), options.assetsDir);
            AudioPlayer::setInstance(std::move(sound));
            if (!app.run()) {
                err << "tumblewick: the game did not launch\n";
                code = 1;
            } else {
                AutoreleasePool::instance().drain();
                window.run();
                if (recorder) recorder->close();
            }
        }
        if (sink >= 0) {
            removeLogSink(sink);
            events.setEnabled(eventsWere);
        }
        MessageBox::setPresenter(nullptr);
        // The player is released while SDL is still up.
        AudioPlayer::setInstance(nullptr);
    }
    SDL_Quit();
    return code;
}

}  // namespace tw
