// The native side of the Android host: the entry points the Java VM, the engine's Java
// renderer and helper, the message bridge and the game's native-bridge class call.
//
// Everything but the host's own calls (the squeeze request, the video-ad callbacks and
// the bridge messages, which may come from any Java thread and are handed to the main
// thread by what they call) runs on the renderer's thread, the engine's main thread.
#include <jni.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "shell/AppEntryPoints.h"
#include "engine/app/Application.h"
#include "engine/app/Director.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/recording/RecordingAudioPlayer.h"
#include "engine/audio/sdl/SdlAudioPlayer.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/EventLog.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/MessageBox.h"
#include "engine/platform/Settings.h"
#include "engine/platform/jni/JniSupport.h"
#include "engine/render/PixmanRenderer.h"
#include "host/Dump.h"
#if TW_HAVE_GLES
#include <GLES2/gl2.h>

#include "engine/render/gles/FramePresenter.h"
#include "engine/render/gles/GlProgram.h"
#include "engine/render/gles/GlesRenderer.h"
#endif

namespace {

// Android's key codes for the two hardware keys the engine knows.
constexpr int kKeyCodeBack = 4;
constexpr int kKeyCodeMenu = 82;
// After a stall the game slows down instead of jumping.
constexpr double kMaxFrameTime = 0.1;
constexpr const char* kHelperClass = "org/twengine/lib/TwHelper";

struct GlueState {
    std::string assetsDir;
    bool servicesReady = false;
    bool inspecting = false;
    int logSink = -1;
    uint64_t frames = 0;
    // Seconds per frame when fixed (a simulated clock, for tests and captures); 0 follows
    // real time.
    double fixedFrameTime = 0;
    std::chrono::steady_clock::time_point lastFrame;
    bool haveLastFrame = false;
    // The host's surface, as nativeInit last gave it.
    int surfaceWidth = 0, surfaceHeight = 0;
    // The director's count of composited frames when the last one was presented.
    uint64_t presentedFrames = 0;
#if TW_HAVE_GLES
    std::unique_ptr<tw::FramePresenter> presenter;
#endif
};

GlueState& glue() {
    static GlueState s;
    return s;
}

// The drawing backend, the sound and the message box: set up once, before the first
// scene exists.
void setUpServices() {
    auto& g = glue();
    if (g.servicesReady) return;
    g.servicesReady = true;
    if (auto sound = tw::SdlAudioPlayer::create(g.assetsDir)) {
        tw::AudioPlayer::setInstance(std::move(sound));
    } else {
        tw::logInfo("Sound: no sound device, playing silently");
        auto silent = std::make_unique<tw::RecordingAudioPlayer>();
        if (!g.assetsDir.empty()) silent->setAssetRoot(g.assetsDir);
        tw::AudioPlayer::setInstance(std::move(silent));
    }
    // The host's GL context is current here (the renderer's thread, in its surface
    // callback): the GPU draws. Without one (a host that gives none) frames are drawn in
    // software and shown nowhere.
#if TW_HAVE_GLES
    g.presenter = std::make_unique<tw::FramePresenter>();
    if (tw::gles::currentContext()) {
        tw::Director::instance().setRenderer(std::make_unique<tw::GlesRenderer>());
    } else {
        tw::logInfo("Renderer: no GL context from the host; frames are drawn in software, shown once there is one");
        tw::Director::instance().setRenderer(std::make_unique<tw::PixmanRenderer>());
    }
#else
    tw::Director::instance().setRenderer(std::make_unique<tw::PixmanRenderer>());
#endif
    // A software frame is composited only where it changed (the GPU one is whole anyway).
    tw::Director::instance().setDamageOnly(true);
    // The engine's Java helper shows the box as a dialog; it never blocks the frame loop.
    tw::MessageBox::setPresenter([](const std::string& text, const std::string& title) {
        tw::Jni::callStaticVoid(kHelperClass, "showDialog", "(Ljava/lang/String;Ljava/lang/String;)V", title, text);
    });
}

bool drawableSurface(int width, int height) {
    if (width > 0 && height > 0) return true;
    tw::logError("Renderer: a %dx%d surface cannot be drawn on; ignored", width, height);
    return false;
}

// The frame is the host's surface, pixel for pixel: once the game has a view, a surface of
// another size fits the window over it again (touches and drawing follow at once).
void followSurface(int width, int height) {
    auto& g = glue();
    g.surfaceWidth = width;
    g.surfaceHeight = height;
    if (!tw::Director::exists()) return;
    auto& director = tw::Director::instance();
    const tw::Size size{static_cast<float>(width), static_cast<float>(height)};
    if (director.hasView() && (director.frameSize().width != size.width || director.frameSize().height != size.height))
        director.setFrameSize(size);
}

std::vector<int> intArray(JNIEnv* env, jintArray a) {
    std::vector<int> out;
    if (!a) return out;
    out.resize(static_cast<size_t>(env->GetArrayLength(a)));
    if (!out.empty()) env->GetIntArrayRegion(a, 0, static_cast<jsize>(out.size()), out.data());
    return out;
}

std::vector<float> floatArray(JNIEnv* env, jfloatArray a) {
    std::vector<float> out;
    if (!a) return out;
    out.resize(static_cast<size_t>(env->GetArrayLength(a)));
    if (!out.empty()) env->GetFloatArrayRegion(a, 0, static_cast<jsize>(out.size()), out.data());
    return out;
}

// Touches come in the surface's pixels (origin top-left); the touch dispatcher takes them
// through the director's fit to window points, margins included.
void touches(tw::TouchPhase phase, std::vector<int> ids, const std::vector<float>& xs, const std::vector<float>& ys) {
    if (!tw::Director::exists()) return;
    const size_t n = std::min({ids.size(), xs.size(), ys.size()});
    if (n != ids.size() || n != xs.size() || n != ys.size())
        tw::logError("Touches: %zu ids, %zu x and %zu y values; using the first %zu", ids.size(), xs.size(),
                     ys.size(), n);
    ids.resize(n);
    std::vector<tw::Vec2> at;
    at.reserve(n);
    for (size_t i = 0; i < n; ++i) at.push_back({xs[i], ys[i]});
    if (n) tw::Director::instance().touchDispatcher().handleTouches(phase, ids, at);
}

}  // namespace

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    tw::Jni::setJavaVM(vm);
    return 0x00010004;  // JNI 1.4
}

// --- the engine's helper -------------------------------------------------------------

// Where the app keeps its files and where its assets were unpacked. Before nativeInit.
JNIEXPORT void JNICALL Java_org_twengine_lib_TwHelper_nativeSetPaths(JNIEnv* env, jclass helper, jstring filesDir,
                                                                      jstring assetsDir) {
    tw::Jni::setClassLoaderFrom(env, helper);
    const std::string files = tw::Jni::toString(env, filesDir);
    glue().assetsDir = tw::Jni::toString(env, assetsDir);
    if (!files.empty()) tw::Settings::useFile(files + "/settings.xml");
    if (!glue().assetsDir.empty()) tw::FileUtils::instance().setAssetRoot(glue().assetsDir);
}

// Records events and log lines for nativeDump (debugging and the host's tests).
JNIEXPORT void JNICALL Java_org_twengine_lib_TwHelper_nativeSetInspection(JNIEnv*, jclass, jboolean on) {
    auto& g = glue();
    g.inspecting = on;
    tw::EventLog::instance().setEnabled(on);
    if (on && g.logSink < 0) {
        g.logSink = tw::addLogSink(
            [](tw::LogPriority, const std::string& text) { tw::EventLog::instance().record("log", {{"text", text}}); });
    } else if (!on && g.logSink >= 0) {
        tw::removeLogSink(g.logSink);
        g.logSink = -1;
    }
}

// Every frame advances the game by exactly `seconds` (0: real time again).
JNIEXPORT void JNICALL Java_org_twengine_lib_TwHelper_nativeSetFixedFrameTime(JNIEnv*, jclass, jdouble seconds) {
    glue().fixedFrameTime = seconds > 0 && seconds <= kMaxFrameTime ? seconds : 0;
}

// The game's state as one JSON object, with the events since the previous call.
JNIEXPORT jstring JNICALL Java_org_twengine_lib_TwHelper_nativeDump(JNIEnv* env, jclass) {
    std::string dump = tw::makeDump(tw::Clock::now(), glue().frames, tw::EventLog::instance().take());
    return env->NewStringUTF(dump.c_str());
}

// Ends the scenes and the services while the process still has them all.
JNIEXPORT void JNICALL Java_org_twengine_lib_TwHelper_nativeShutdown(JNIEnv*, jclass) {
    tw::Director::reset();
#if TW_HAVE_GLES
    glue().presenter.reset();
#endif
    tw::AudioPlayer::setInstance(nullptr);
    tw::MessageBox::setPresenter(nullptr);
    glue().servicesReady = false;
    glue().presentedFrames = 0;
}

// --- the engine's renderer -----------------------------------------------------------

JNIEXPORT void JNICALL Java_org_twengine_lib_TwRenderer_nativeInit(JNIEnv*, jclass, jint width, jint height) {
    if (!drawableSurface(width, height)) return;
    setUpServices();
    // A new surface may come with a new context (the old one lost): the renderer and the
    // presenter notice at their next frame and make their GL objects again.
    followSurface(width, height);
    rendererInit(width, height);
    // What the launch made autoreleased goes now, as after any frame.
    tw::AutoreleasePool::instance().drain();
}

// The surface took another size with its context kept (the phone turned, the app's
// window split or resized): only the fit changes.
JNIEXPORT void JNICALL Java_org_twengine_lib_TwRenderer_nativeOnSurfaceChanged(JNIEnv*, jclass, jint width,
                                                                               jint height) {
    if (!drawableSurface(width, height)) return;
    followSurface(width, height);
}

JNIEXPORT void JNICALL Java_org_twengine_lib_TwRenderer_nativeRender(JNIEnv*, jclass) {
    auto& g = glue();
    if (!tw::Application::instance()) return;
    auto now = std::chrono::steady_clock::now();
    double dt = tw::Director::instance().animationInterval();
    if (g.fixedFrameTime > 0)
        dt = g.fixedFrameTime;
    else if (g.haveLastFrame) dt = std::clamp(std::chrono::duration<double>(now - g.lastFrame).count(), 0.0, kMaxFrameTime);
    g.lastFrame = now;
    g.haveLastFrame = true;
#if TW_HAVE_GLES
    // The surface the host has bound for this frame; the renderer draws elsewhere.
    GLint surface = 0;
    if (g.presenter && tw::gles::currentContext()) glGetIntegerv(GL_FRAMEBUFFER_BINDING, &surface);
#endif
    tw::Director::instance().mainLoop(dt);
    ++g.frames;
#if TW_HAVE_GLES
    if (g.presenter && tw::gles::currentContext() && tw::Director::instance().renderer()) {
        // A software frame goes up only where it changed since the one shown last: not at
        // all when nothing was composited, its damage when one frame was.
        const auto& director = tw::Director::instance();
        static const std::vector<tw::PixelBox> kNothing;
        const std::vector<tw::PixelBox>* changed = nullptr;
        if (director.compositedFrames() == g.presentedFrames)
            changed = &kNothing;
        else if (director.compositedFrames() == g.presentedFrames + 1 && !director.lastFrameWhole())
            changed = &director.lastDamage();
        g.presentedFrames = director.compositedFrames();
        g.presenter->present(*director.renderer(), static_cast<unsigned>(surface), g.surfaceWidth, g.surfaceHeight,
                             changed);
    }
#endif
}

JNIEXPORT void JNICALL Java_org_twengine_lib_TwRenderer_nativeTouchesBegin(JNIEnv*, jclass, jint id, jfloat x,
                                                                           jfloat y) {
    touches(tw::TouchPhase::Began, {id}, {x}, {y});
}

JNIEXPORT void JNICALL Java_org_twengine_lib_TwRenderer_nativeTouchesEnd(JNIEnv*, jclass, jint id, jfloat x,
                                                                         jfloat y) {
    touches(tw::TouchPhase::Ended, {id}, {x}, {y});
}

JNIEXPORT void JNICALL Java_org_twengine_lib_TwRenderer_nativeTouchesMove(JNIEnv* env, jclass, jintArray ids,
                                                                          jfloatArray xs, jfloatArray ys) {
    touches(tw::TouchPhase::Moved, intArray(env, ids), floatArray(env, xs), floatArray(env, ys));
}

JNIEXPORT void JNICALL Java_org_twengine_lib_TwRenderer_nativeTouchesCancel(JNIEnv* env, jclass, jintArray ids,
                                                                            jfloatArray xs, jfloatArray ys) {
    touches(tw::TouchPhase::Cancelled, intArray(env, ids), floatArray(env, xs), floatArray(env, ys));
}

// True when the engine took the key.
JNIEXPORT jboolean JNICALL Java_org_twengine_lib_TwRenderer_nativeKeyDown(JNIEnv*, jclass, jint keyCode) {
    if (!tw::Director::exists()) return JNI_FALSE;
    if (keyCode == kKeyCodeBack) {
        tw::Director::instance().keypadDispatcher().dispatchBackKey();
        return JNI_TRUE;
    }
    if (keyCode == kKeyCodeMenu) {
        tw::Director::instance().keypadDispatcher().dispatchMenuKey();
        return JNI_TRUE;
    }
    return JNI_FALSE;
}

JNIEXPORT void JNICALL Java_org_twengine_lib_TwRenderer_nativeOnPause(JNIEnv*, jclass) {
    if (auto* app = tw::Application::instance()) app->applicationDidEnterBackground();
}

JNIEXPORT void JNICALL Java_org_twengine_lib_TwRenderer_nativeOnResume(JNIEnv*, jclass) {
    // The time in the background is not a frame.
    glue().haveLastFrame = false;
    if (auto* app = tw::Application::instance()) app->applicationWillEnterForeground();
}

// --- the message bridge's entry ------------------------------------------------------

JNIEXPORT void JNICALL Java_org_twengine_lib_TwMessageBridge_nativeReceive(JNIEnv* env, jclass, jstring json) {
    tw::HostBridge::instance().receive(tw::Jni::toString(env, json));
}

// --- the game's native-bridge class --------------------------------------------------

JNIEXPORT void JNICALL Java_com_brimtaro_Tumblewick_TumblewickBridge_ScaleMyView(JNIEnv* env, jclass,
                                                                                 jstring text) {
    ScaleMyView(tw::Jni::toString(env, text));
}

JNIEXPORT void JNICALL Java_com_brimtaro_Tumblewick_TumblewickBridge_isAdColonyAdAvailable(JNIEnv*, jclass) {
    isAdColonyAdAvailable();
}

JNIEXPORT void JNICALL Java_com_brimtaro_Tumblewick_TumblewickBridge_AdColonyVideoShown(JNIEnv*, jclass) {
    AdColonyVideoShown();
}

}  // extern "C"
