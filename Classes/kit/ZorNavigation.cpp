/*
 * Puts a new scene on stage, either at once or wrapped in a transition picked by number. Both
 * presentView forms refuse a null scene with a log line and otherwise end in show(), which runs
 * the first scene and replaces the running one after that. The transition form checks the kind
 * through transitionName before it asks the engine for a wrapper, so a bad kind or a failed
 * wrapper leaves the running scene in place.
 */
#include "kit/ZorNavigation.h"

#include "engine/app/Director.h"
#include "engine/app/transitions/TransitionKinds.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"

namespace {

// Indexed by the ZorTransition value, so the order must follow the enum: entry 14 is "PageCurl",
// as PageCurl = 14.
constexpr const char* kNames[kZorTransitionCount] = {
    "Dissolve",        "FadeThroughBlack",  "TileWaveToBottomLeft",      "TileWaveDown",
    "TileWaveToTopRight", "TileWaveUp",     "CardFlipDiagonal",          "CardFlipLeftRight",
    "CardFlipUpDown",  "HopAndScale",       "CoverFromBottom",           "CoverFromLeft",
    "CoverFromRight",  "CoverFromTop",      "PageCurl",                  "WipeGeneric",
    "WipeHorizontal",  "WipeFromCentre",    "WipeToCentre",              "ClockWipeCounterClockwise",
    "ClockWipeClockwise", "WipeVertical",   "SpinZoom",                  "ShrinkOutGrowIn",
    "PushFromBottom",  "PushFromLeft",      "PushFromRight",             "PushFromTop",
    "StripsVertical",  "StripsHorizontal",  "TilesRandomOff",            "ZoomCardFlipDiagonal",
    "ZoomCardFlipLeftRight", "ZoomCardFlipUpDown",
};

// Kinds reach the engine as plain integers, so both enums must number them alike. The count and
// two sample values are compared at compile time; a reorder among the other kinds has to be
// matched by hand.
static_assert(kZorTransitionCount == tw::kTransitionKindCount, "the kit and the engine count the same kinds");
static_assert(static_cast<int>(tw::TransitionKind::TileWaveToBottomLeft) == TileWaveToBottomLeft);
static_assert(static_cast<int>(tw::TransitionKind::ZoomCardFlipUpDown) == ZoomCardFlipUpDown);

void show(tw::Scene* scene) {
    auto& director = tw::Director::instance();
    if (director.runningScene())
        director.replaceScene(scene);
    else
        director.runWithScene(scene);
}

}  // namespace

const char* ZorNavigation::transitionName(int kind) {
    return kind >= 0 && kind < kZorTransitionCount ? kNames[kind] : nullptr;
}

void ZorNavigation::presentView(tw::Scene* scene) {
    if (!scene) {
        tw::logError("ZorNavigation: no scene to present; the current one stays");
        return;
    }
    show(scene);
}

void ZorNavigation::presentView(tw::Scene* scene, int kind, float duration) {
    if (!scene) {
        tw::logError("ZorNavigation: no scene to present; the current one stays");
        return;
    }
    if (!transitionName(kind)) {
        // Nothing retains the scene, so the frame's pool releases it.
        tw::logError("ZorNavigation: %d is not a transition kind (0..%d); the scene is not shown", kind,
                     kZorTransitionCount - 1);
        return;
    }
    tw::TransitionScene* wrapper = tw::createTransition(kind, duration, scene);
    if (!wrapper) {
        tw::logError("ZorNavigation: the %s transition could not be made; the scene is not shown",
                     transitionName(kind));
        return;
    }
    show(wrapper);
}
