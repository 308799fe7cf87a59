#pragma once
// How one scene replaces another: there is no stack, the running scene is replaced and
// released when the replacement (or its transition) is done.
namespace tw {
class Scene;
}

// The kit's transition kinds. Every kind lasts exactly the duration given to presentView.
enum ZorTransition {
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

constexpr int kZorTransitionCount = 34;

class ZorNavigation {
public:
    // Replaces the running scene with `scene` at once (the first scene is run instead).
    // The scene is usually fresh from a scene() call (autoreleased); the director keeps it.
    static void presentView(tw::Scene* scene);
    // Wraps `scene` in the transition `kind` lasting `duration` seconds, then replaces the
    // running scene with the wrapper. A kind outside 0..33 shows nothing: the scene is
    // never put on stage and goes with the frame's autorelease pool.
    static void presentView(tw::Scene* scene, int kind, float duration);

    // The name of a kind ("Dissolve" ...), or null outside 0..33.
    static const char* transitionName(int kind);
};
