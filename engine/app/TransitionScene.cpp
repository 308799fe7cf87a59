/*
 * Runs a timed change between two scenes that it keeps retained until it is destroyed. Frame time
 * adds up in update() until the duration is reached, then finish() asks the director to put the
 * incoming scene in this one's place. onExit() settles who stays on stage, and cleanup() reads the
 * same abandoned_ flag, so that flag has to be settled before cleanup() runs.
 */
#include "engine/app/TransitionScene.h"

#include "engine/app/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Renderer.h"

namespace tw {

TransitionScene* TransitionScene::create(float duration, Scene* incoming) {
    auto* t = new TransitionScene();
    if (!t->init(duration, incoming)) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    return t;
}

bool TransitionScene::init(float duration, Scene* incoming) {
    if (!incoming) return false;
    duration_ = duration;
    in_ = incoming;
    in_->retain();
    out_ = Director::instance().runningScene();
    if (out_) out_->retain();
    return true;
}

TransitionScene::~TransitionScene() {
    if (in_) in_->release();
    if (out_) out_->release();
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    Director::instance().touchDispatcher().setDispatchEnabled(false);
    if (out_) out_->onExitTransitionDidStart();
    in_->onEnter();
    scheduleUpdateWithPriority(-1000);
}

void TransitionScene::update(float dt) {
    if (finished_) return;
    elapsed_ += dt;
    // The tolerance ends the transition on a frame that rounding leaves a hair short; a zero
    // duration ends at the first update.
    if (elapsed_ + 1e-6f >= duration_) {
        elapsed_ = duration_;
        finish();
    }
}

void TransitionScene::finish() {
    if (finished_) return;
    // Set before the director is called, so a further update() or finish() cannot ask for the
    // replacement twice.
    finished_ = true;
    unscheduleUpdate();
    Director::instance().replaceScene(in_);
}

void TransitionScene::abandon() { abandoned_ = true; }

void TransitionScene::onExit() {
    Scene::onExit();
    // The director makes the replacement the running scene before this one leaves: when
    // that is not the incoming scene (a replacement came first, or the director is being
    // reset), the incoming scene leaves the stage with the transition.
    if (!Director::exists() || Director::instance().runningScene() != in_) abandoned_ = true;
    if (Director::exists()) Director::instance().touchDispatcher().setDispatchEnabled(true);
    // The outgoing scene stayed running under the transition, so its exit happens here.
    if (out_ && out_->isRunning()) out_->onExit();
    if (abandoned_) {
        if (in_->isRunning()) {
            in_->onExitTransitionDidStart();
            in_->onExit();
        }
    } else {
        in_->onEnterTransitionDidFinish();
    }
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    if (out_) out_->cleanup();
    // An incoming scene that took over the stage must keep its actions and schedules, so it is
    // cleaned up only when abandoned.
    if (abandoned_) in_->cleanup();
}

void TransitionScene::visit(Renderer& r, const AffineTransform& parentToWorld) {
    if (!isDrawn()) return;
    MarginsOpen margins(r, reachesMargins_);
    drawTransition(r, parentToWorld, progress());
}

void TransitionScene::drawTransition(Renderer& r, const AffineTransform& parentToWorld, float t) {
    if (t < 1.0f) {
        if (out_) out_->visit(r, parentToWorld);
    } else {
        in_->visit(r, parentToWorld);
    }
}

}  // namespace tw
