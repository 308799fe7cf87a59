#pragma once
// The scene transition kinds by number, and the one factory that makes any of them.
#include "engine/app/TransitionScene.h"

namespace tw {

enum class TransitionKind : int {
    Dissolve = 0,
    FadeThroughBlack = 1,
    TileWaveToBottomLeft = 2,
    TileWaveDown = 3,
    TileWaveToTopRight = 4,
    TileWaveUp = 5,
    CardFlipDiagonal = 6,
    CardFlipLeftRight = 7,
    CardFlipUpDown = 8,
    HopAndScale = 9,
    CoverFromBottom = 10,
    CoverFromLeft = 11,
    CoverFromRight = 12,
    CoverFromTop = 13,
    PageCurl = 14,
    WipeGeneric = 15,
    WipeHorizontal = 16,
    WipeFromCentre = 17,
    WipeToCentre = 18,
    ClockWipeCounterClockwise = 19,
    ClockWipeClockwise = 20,
    WipeVertical = 21,
    SpinZoom = 22,
    ShrinkOutGrowIn = 23,
    PushFromBottom = 24,
    PushFromLeft = 25,
    PushFromRight = 26,
    PushFromTop = 27,
    StripsVertical = 28,
    StripsHorizontal = 29,
    TilesRandomOff = 30,
    ZoomCardFlipDiagonal = 31,
    ZoomCardFlipLeftRight = 32,
    ZoomCardFlipUpDown = 33,
};

inline constexpr int kTransitionKindCount = 34;

// Autoreleased: the transition of `kind` from the running scene to `incoming`, lasting
// `duration` seconds, its kind() set to the number. Null (and one log line) for a kind
// outside 0..33 or a null scene: there is no transition, and the caller decides what
// becomes of the scene.
TransitionScene* createTransition(int kind, float duration, Scene* incoming);

// A short name of the kind for logs and file names ("dissolve", "push_from_left", ...).
const char* transitionKindName(int kind);

}  // namespace tw
