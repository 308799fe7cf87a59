#include "engine/app/Director.h"

#include <algorithm>
#include <cmath>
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
#include "engine/render/FramePlanner.h"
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
    // g_director is still null while the constructor runs, so nothing reached from updateFit() may
    // call instance(): that would start building another director.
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
        // Cleared before the exit callbacks, so a running transition sees that its incoming scene
        // did not take over and takes it off the stage too.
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
    // Autoreleased objects are freed while the director and the stage still exist, because node
    // destructors may ask for the stage.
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

// The policy is not read: NoBorder is the only value there is.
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
    // A frame of another size or mapping has nothing in common with the one shown.
    haveShown_ = false;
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
    haveShown_ = false;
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
    haveShown_ = false;
}

void Director::setDamageOnly(bool on) {
    damageOnly_ = on;
    haveShown_ = false;
}

void Director::walkFrame(Renderer& r) {
    r.beginFrame();
    r.setWindowClip(true);
    if (running_) running_->visit(r, AffineTransform::identity());
    r.setWindowClip(false);
    r.endFrame();
}

namespace {
// Each rectangle costs every draw it meets one more composite: a few cover any frame.
constexpr size_t kMaxDamageRects = 8;

bool sameDraws(const std::vector<PlannedDraw>& a, const std::vector<PlannedDraw>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].hash != b[i].hash) return false;
    return true;
}
}  // namespace

void Director::drawScene() {
    Stage& stage = Stage::instance();
    // The null backend would draw nothing: the scene is not even walked.
    if (!stage.hasRenderer()) return;
    Renderer& r = stage.renderer();
    const bool clips = r.setScreenClip(nullptr);
    const bool cull = cullsCovered_ && clips;
    const Size frame = frameSize();
    const PixelBox whole{0, 0, std::max(1, static_cast<int>(std::lround(frame.width))),
                         std::max(1, static_cast<int>(std::lround(frame.height)))};
    if (!skipsUnchanged_ && !cull && !(damageOnly_ && clips)) {
        walkFrame(r);
        ++composited_;
        damage_.assign(1, whole);
        lastWhole_ = true;
        culled_ = cut_ = 0;
        haveShown_ = false;
        return;
    }
    if (!planner_) planner_ = std::make_unique<FramePlanner>();
    // First what the frame would draw, drawing nothing.
    planner_->record(fit_, &planned_, cull ? &r : nullptr);
    walkFrame(*planner_);
    if (skipsUnchanged_ && haveShown_ && sameDraws(planned_, shown_)) return;
    const bool partial = damageOnly_ && clips && haveShown_;
    if (partial) {
        frameplan::damageBetween(shown_, planned_, damage_, scratch_);
        frameplan::mergeBoxes(damage_, kMaxDamageRects);
        if (damage_.empty()) {
            // Other draws, the same pixels (a picture moved where nothing shows it).
            shown_.swap(planned_);
            return;
        }
    } else {
        damage_.assign(1, whole);
    }
    if (cull) frameplan::findCovered(planned_, visible_, scratch_);
    // Then the frame itself, as planned.
    planner_->follow(fit_, &drawn_, r, &planned_, cull ? &visible_ : nullptr, partial ? &damage_ : nullptr);
    walkFrame(*planner_);
    bool wholeFrame = !partial;
    culled_ = planner_->skipped();
    cut_ = planner_->cut();
    if (planner_->diverged()) {
        // The scene drew otherwise the second time: drawn again in full, as it is now.
        planner_->follow(fit_, &drawn_, r, nullptr, nullptr, nullptr);
        walkFrame(*planner_);
        wholeFrame = true;
        damage_.assign(1, whole);
        culled_ = cut_ = 0;
    }
    shown_.swap(drawn_);
    haveShown_ = true;
    lastWhole_ = wholeFrame;
    ++composited_;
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
