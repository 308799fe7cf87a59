#include "engine/app/Director.h"

#include "engine/render/FrameFingerprint.h"
#include "engine/render/RenderTarget.h"

#include <algorithm>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/actions/ActionManager.h"
#include "engine/scene/Scheduler.h"
#include "engine/app/TransitionScene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/platform/TaskQueue.h"
#include "engine/render/FrameFingerprint.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Stage.h"

namespace tw {
namespace {
Director* g_director = nullptr;
}

Director& Director::instance() {
    if (!g_director) g_director = new Director();
    return *g_director;
}

bool Director::exists() { return g_director != nullptr; }

Director::Director() { updateFit(); }

Director::~Director() = default;

void Director::reset() {
    Director* d = g_director;
    if (!d && !Stage::exists()) return;
    if (d && d->running_) {
        Scene* s = d->running_;
        d->running_ = nullptr;
        s->onExitTransitionDidStart();
        s->onExit();
        s->cleanup();
        s->release();
    }
    if (d && d->next_) {
        d->next_->release();
        d->next_ = nullptr;
    }
    AutoreleasePool::instance().drain();
    Stage::instance().clear();
    TaskQueue::instance().clear();
    // Destroyed last: node destructors ask whether the stage exists.
    Stage::reset();
    g_director = nullptr;
    delete d;
    // Pictures loaded with no director are stored one pixel per picture pixel.
    TextureCache::setStorageScale({1, 1});
}

void Director::setFrameSize(Size pixels) {
    fit_.frame = pixels;
    hasView_ = true;
    updateFit();
}

void Director::setDesignResolution(Size points, ResolutionPolicy) {
    fit_.window = points;
    updateFit();
}

void Director::setTextureDesignSize(Size s) {
    textureDesign_ = s;
    handOverFit();
}

void Director::updateFit() {
    fit_.refit();
    handOverFit();
}

void Director::handOverFit() {
    Stage& stage = Stage::instance();
    stage.setViewFit(fit_);
    stage.touchDispatcher().setViewFit(fit_);
    stage.renderer().setViewport(fit_);
    // Textures store their pixels at contentScale * winSize / design size per picture
    // pixel, so that a picture drawn at winSize / design size is copied 1:1.
    const Size design = textureDesign_, win = fit_.window;
    const float s = fit_.scale;
    if (design.width <= 0 || design.height <= 0)
        TextureCache::setStorageScale({s, s});
    else
        TextureCache::setStorageScale({s * win.width / design.width, s * win.height / design.height});
}

Vec2 Director::convertToGL(Vec2 v) const { return fit_.toWindow(v); }
Vec2 Director::convertToUI(Vec2 p) const { return fit_.toView(p); }

Scheduler& Director::scheduler() { return Stage::instance().scheduler(); }
ActionManager& Director::actionManager() { return Stage::instance().actionManager(); }
TouchDispatcher& Director::touchDispatcher() { return Stage::instance().touchDispatcher(); }
KeypadDispatcher& Director::keypadDispatcher() { return Stage::instance().keypadDispatcher(); }
Renderer* Director::renderer() const { return &Stage::instance().renderer(); }

void Director::setRenderer(std::unique_ptr<Renderer> r) {
    Stage& stage = Stage::instance();
    stage.setRenderer(std::move(r));
    stage.renderer().setViewport(fit_);
    // A new backend holds no frame yet.
    haveFingerprint_ = false;
}

void Director::mainLoop(double dt) {
    TaskQueue::instance().runPending();
    Clock::advance(dt);
    if (animating_) {
        totalTime_ += dt;
        ++frames_;
        Stage& stage = Stage::instance();
        stage.actionManager().update(static_cast<float>(dt));
        stage.scheduler().update(static_cast<float>(dt));
        if (next_) setNextScene();
        if (drawsEveryFrame_) drawScene();
    }
    AutoreleasePool::instance().drain();
    if (sceneLeft_) releaseUnusedPictures();
}

void Director::setSkipsUnchangedFrames(bool skips) {
    skipsUnchanged_ = skips;
    haveFingerprint_ = false;
    if (skips && !fingerprint_) fingerprint_ = std::make_unique<FrameFingerprint>();
}

void Director::drawScene() {
    Stage& stage = Stage::instance();
    // The null backend would draw nothing: the scene is not even walked.
    if (!stage.hasRenderer()) return;
    Renderer& r = stage.renderer();
    if (skipsUnchanged_) {
        fingerprint_->start(frameSize(), contentScale(), viewOffset());
        fingerprint_->setWindowClip(true);
        if (running_) running_->visit(*fingerprint_, AffineTransform::identity());
        fingerprint_->setWindowClip(false);
        const uint64_t now = fingerprint_->value();
        const bool same = haveFingerprint_ && now == lastFingerprint_ &&
                          RenderTarget::offscreenWrites() == writesAfterDraw_;
        lastFingerprint_ = now;
        haveFingerprint_ = true;
        if (same) return;
    }
    r.beginFrame();
    r.setWindowClip(true);
    if (running_) running_->visit(r, AffineTransform::identity());
    r.setWindowClip(false);
    r.endFrame();
    ++composited_;
    writesAfterDraw_ = RenderTarget::offscreenWrites();
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (running_) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    running_ = scene;
    freezeLeavingScenes();
    running_->onEnter();
    running_->onEnterTransitionDidFinish();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (!running_) {
        runWithScene(scene);
        return;
    }
    scene->retain();
    if (next_) next_->release();
    next_ = scene;
    freezeLeavingScenes();
}

void Director::freezeLeavingScenes() {
    std::vector<const Node*> frozen;
    // A scene and, for a transition, both of its sides; never the scene coming in.
    auto add = [&](auto& self, Scene* s) -> void {
        if (!s || s == next_) return;
        frozen.push_back(s);
        if (auto* t = dynamic_cast<TransitionScene*>(s)) {
            self(self, t->outScene());
            self(self, t->inScene());
        }
    };
    if (next_)
        add(add, running_);
    else if (auto* t = dynamic_cast<TransitionScene*>(running_))
        add(add, t->outScene());
    Stage::instance().setFrozenScenes(std::move(frozen));
}

void Director::setNextScene() {
    Scene* incoming = next_;
    next_ = nullptr;
    auto* fromTransition = dynamic_cast<TransitionScene*>(running_);
    const bool toTransition = dynamic_cast<TransitionScene*>(incoming) != nullptr;
    // The scene a finished transition hands over to has been on stage since the
    // transition began: it must not be entered twice.
    const bool handover = fromTransition && fromTransition->inScene() == incoming;

    Scene* old = running_;
    running_ = incoming;
    // Before anything leaves: the list never names a scene that has gone.
    freezeLeavingScenes();
    if (old) {
        // A plain scene handed to a transition stays on stage: the transition exits it.
        if (fromTransition || !toTransition) {
            old->onExitTransitionDidStart();
            old->onExit();
            if (fromTransition && !handover) fromTransition->abandon();
            old->cleanup();
            sceneLeft_ = true;
        }
        old->release();
    }
    if (!handover) {
        running_->onEnter();
        if (!toTransition) running_->onEnterTransitionDidFinish();
    }
}

void Director::releaseUnusedPictures() {
    sceneLeft_ = false;
    // Frames first: they hold their sheets' pictures.
    SpriteFrameCache::instance().removeFramesOfUnusedPictures();
    TextureCache::instance().removeUnusedTextures();
#if defined(__GLIBC__)
    // Freed pictures lie between blocks still in use, where the allocator would keep
    // them for itself: handed back, resident memory falls as well.
    malloc_trim(0);
#endif
}

}  // namespace tw
