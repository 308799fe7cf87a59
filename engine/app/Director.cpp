#include "engine/app/Director.h"

#include "engine/render/FrameFingerprint.h"
#include "engine/render/RenderTarget.h"

#include <algorithm>

#include "engine/actions/ActionManager.h"
#include "engine/app/Scheduler.h"
#include "engine/app/TransitionScene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/platform/TaskQueue.h"
#include "engine/render/FrameFingerprint.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"

namespace tw {
namespace {
Director* g_director = nullptr;
}

Director& Director::instance() {
    if (!g_director) g_director = new Director();
    return *g_director;
}

bool Director::exists() { return g_director != nullptr; }

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actions_(std::make_unique<ActionManager>()),
      touches_(std::make_unique<TouchDispatcher>()),
      keypad_(std::make_unique<KeypadDispatcher>()) {
    updateFit();
}

Director::~Director() = default;

void Director::reset() {
    if (!g_director) return;
    Director* d = g_director;
    if (d->running_) {
        Scene* s = d->running_;
        d->running_ = nullptr;
        s->onExitTransitionDidStart();
        s->onExit();
        s->cleanup();
        s->release();
    }
    if (d->next_) {
        d->next_->release();
        d->next_ = nullptr;
    }
    AutoreleasePool::instance().drain();
    d->touches_->removeAll();
    d->keypad_->removeAll();
    d->actions_->removeAllActions();
    d->scheduler_->unscheduleEverything();
    AutoreleasePool::instance().drain();
    TaskQueue::instance().clear();
    // Destroyed last and outside the pointer: node destructors ask whether it exists.
    g_director = nullptr;
    delete d;
}

void Director::setFrameSize(Size pixels) {
    frameSize_ = pixels;
    hasView_ = true;
    updateFit();
}

void Director::setDesignResolution(Size points, ResolutionPolicy) {
    winSize_ = points;
    updateFit();
}

void Director::updateFit() {
    if (winSize_.width <= 0 || winSize_.height <= 0) return;
    scale_ = std::max(frameSize_.width / winSize_.width, frameSize_.height / winSize_.height);
    offset_ = {(frameSize_.width - winSize_.width * scale_) / 2,
               (frameSize_.height - winSize_.height * scale_) / 2};
}

Vec2 Director::convertToGL(Vec2 v) const {
    return {(v.x - offset_.x) / scale_, winSize_.height - (v.y - offset_.y) / scale_};
}

Vec2 Director::convertToUI(Vec2 p) const {
    return {p.x * scale_ + offset_.x, (winSize_.height - p.y) * scale_ + offset_.y};
}

void Director::setRenderer(std::unique_ptr<Renderer> r) {
    renderer_ = std::move(r);
    // A new backend holds no frame yet.
    haveFingerprint_ = false;
}

void Director::mainLoop(double dt) {
    TaskQueue::instance().runPending();
    Clock::advance(dt);
    if (animating_) {
        totalTime_ += dt;
        ++frames_;
        actions_->update(static_cast<float>(dt));
        scheduler_->update(static_cast<float>(dt));
        if (next_) setNextScene();
        if (drawsEveryFrame_) drawScene();
    }
    AutoreleasePool::instance().drain();
}

void Director::setSkipsUnchangedFrames(bool skips) {
    skipsUnchanged_ = skips;
    haveFingerprint_ = false;
    if (skips && !fingerprint_) fingerprint_ = std::make_unique<FrameFingerprint>();
}

void Director::drawScene() {
    if (!renderer_) return;
    if (skipsUnchanged_) {
        fingerprint_->start(frameSize(), contentScale(), viewOffset());
        if (running_) running_->visit(*fingerprint_, AffineTransform::identity());
        const uint64_t now = fingerprint_->value();
        const bool same = haveFingerprint_ && now == lastFingerprint_ &&
                          RenderTarget::offscreenWrites() == writesAfterDraw_;
        lastFingerprint_ = now;
        haveFingerprint_ = true;
        if (same) return;
    }
    renderer_->beginFrame();
    if (running_) running_->visit(*renderer_, AffineTransform::identity());
    renderer_->endFrame();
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
    if (old) {
        // A plain scene handed to a transition stays on stage: the transition exits it.
        if (fromTransition || !toTransition) {
            old->onExitTransitionDidStart();
            old->onExit();
            if (fromTransition && !handover) fromTransition->abandon();
            old->cleanup();
        }
        old->release();
    }
    if (!handover) {
        running_->onEnter();
        if (!toTransition) running_->onEnterTransitionDidFinish();
    }
}

}  // namespace tw
