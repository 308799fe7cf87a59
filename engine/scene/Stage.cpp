/*
 * Owns the one Stage, made on first use and destroyed by reset. The constructor hands the shared
 * frozen_ list to the scheduler, action manager and both dispatchers, so one change to it reaches
 * all four.
 */
#include "engine/scene/Stage.h"

#include "engine/actions/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/Scheduler.h"

namespace tw {
namespace {
Stage* g_stage = nullptr;
}

Stage& Stage::instance() {
    if (!g_stage) g_stage = new Stage();
    return *g_stage;
}

bool Stage::exists() { return g_stage != nullptr; }

Stage::Stage()
    : scheduler_(std::make_unique<Scheduler>()),
      actions_(std::make_unique<ActionManager>()),
      touches_(std::make_unique<TouchDispatcher>()),
      keypad_(std::make_unique<KeypadDispatcher>()),
      renderer_(std::make_unique<NullRenderer>()) {
    scheduler_->setFrozenScenes(&frozen_);
    actions_->setFrozenScenes(&frozen_);
    // Captures this, so the stage must stay at one address while the dispatchers live; instance()
    // makes it on the heap.
    auto frozen = [this](const Ref* receiver) { return frozen_.holds(receiver); };
    touches_->setPassedOver(frozen);
    keypad_->setPassedOver(frozen);
}

Stage::~Stage() = default;

void Stage::clear() {
    frozen_.set({});
    touches_->removeAll();
    keypad_->removeAll();
    actions_->removeAllActions();
    scheduler_->unscheduleEverything();
    // Last, so that what the removals above autoreleased goes too.
    AutoreleasePool::instance().drain();
}

void Stage::reset() {
    if (!g_stage) return;
    Stage* s = g_stage;
    // Destroyed outside the pointer: node destructors ask whether it exists.
    g_stage = nullptr;
    delete s;
}

void Stage::setRenderer(std::unique_ptr<Renderer> r) {
    // Noted before the move, which leaves r null.
    hasRenderer_ = r != nullptr;
    renderer_ = r ? std::move(r) : std::make_unique<NullRenderer>();
}

}  // namespace tw
