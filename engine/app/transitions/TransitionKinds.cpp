/*
 * Turns a transition number into a transition object, and into its name. createTransition checks
 * the number and the scene, make() chooses the class and its arguments, and the number is then
 * stored on the result. The name table is indexed by the same number and serves both the error log
 * and transitionKindName. The enum, the count, the switch and the table therefore have to change
 * together. No state is kept between calls.
 */
#include "engine/app/transitions/TransitionKinds.h"

#include "engine/app/transitions/FadeTransitions.h"
#include "engine/app/transitions/FlipTransitions.h"
#include "engine/app/transitions/MoveTransitions.h"
#include "engine/app/transitions/PageCurlTransition.h"
#include "engine/app/transitions/TileTransitions.h"
#include "engine/app/transitions/WipeTransitions.h"
#include "engine/base/Log.h"

namespace tw {
namespace {

// Expects a kind already checked against the range, because the cast in createTransition accepts
// whatever integer it is given. A null from one of the create() calls passes straight through to
// the caller.
TransitionScene* make(TransitionKind kind, float d, Scene* in) {
    using K = TransitionKind;
    // There is no default label, so a compiler that warns about unhandled enumerators can point at
    // a kind added to the enum but not here.
    switch (kind) {
        case K::Dissolve: return TransitionDissolve::create(d, in);
        case K::FadeThroughBlack: return TransitionFadeThroughColor::create(d, in, {0, 0, 0});
        // The four wave kinds are named by where the wave goes, while TileWaveStart says where it
        // begins, so the two read as opposites: a wave to the bottom left starts at the top right,
        // and a wave up starts at the bottom.
        case K::TileWaveToBottomLeft: return TransitionTileWave::create(d, in, TileWaveStart::TopRight);
        case K::TileWaveDown: return TransitionTileWave::create(d, in, TileWaveStart::Top);
        case K::TileWaveToTopRight: return TransitionTileWave::create(d, in, TileWaveStart::BottomLeft);
        case K::TileWaveUp: return TransitionTileWave::create(d, in, TileWaveStart::Bottom);
        case K::CardFlipDiagonal: return TransitionCardFlip::create(d, in, FlipAxis::Diagonal);
        case K::CardFlipLeftRight: return TransitionCardFlip::create(d, in, FlipAxis::LeftRight);
        case K::CardFlipUpDown: return TransitionCardFlip::create(d, in, FlipAxis::UpDown);
        case K::HopAndScale: return TransitionHopAndScale::create(d, in);
        case K::CoverFromBottom: return TransitionCover::create(d, in, Edge::Bottom);
        case K::CoverFromLeft: return TransitionCover::create(d, in, Edge::Left);
        case K::CoverFromRight: return TransitionCover::create(d, in, Edge::Right);
        case K::CoverFromTop: return TransitionCover::create(d, in, Edge::Top);
        case K::PageCurl: return TransitionPageCurl::create(d, in, false);
        case K::WipeGeneric: return TransitionWipe::create(d, in, WipeShape::FromCorner);
        case K::WipeHorizontal: return TransitionWipe::create(d, in, WipeShape::Horizontal);
        case K::WipeFromCentre: return TransitionWipe::create(d, in, WipeShape::FromCentre);
        case K::WipeToCentre: return TransitionWipe::create(d, in, WipeShape::ToCentre);
        case K::ClockWipeCounterClockwise: return TransitionWipe::create(d, in, WipeShape::CounterClockwise);
        case K::ClockWipeClockwise: return TransitionWipe::create(d, in, WipeShape::Clockwise);
        case K::WipeVertical: return TransitionWipe::create(d, in, WipeShape::Vertical);
        case K::SpinZoom: return TransitionSpinZoom::create(d, in);
        case K::ShrinkOutGrowIn: return TransitionShrinkGrow::create(d, in);
        case K::PushFromBottom: return TransitionPush::create(d, in, Edge::Bottom);
        case K::PushFromLeft: return TransitionPush::create(d, in, Edge::Left);
        case K::PushFromRight: return TransitionPush::create(d, in, Edge::Right);
        case K::PushFromTop: return TransitionPush::create(d, in, Edge::Top);
        // The flag is `vertical`: true gives vertical strips that move up and down, false gives
        // horizontal strips that move sideways.
        case K::StripsVertical: return TransitionStrips::create(d, in, true);
        case K::StripsHorizontal: return TransitionStrips::create(d, in, false);
        case K::TilesRandomOff: return TransitionTilesOff::create(d, in);
        // These three use the same class and axes as kinds 6 to 8; the extra true is what sets the
        // zoom kinds apart.
        case K::ZoomCardFlipDiagonal: return TransitionCardFlip::create(d, in, FlipAxis::Diagonal, true);
        case K::ZoomCardFlipLeftRight: return TransitionCardFlip::create(d, in, FlipAxis::LeftRight, true);
        case K::ZoomCardFlipUpDown: return TransitionCardFlip::create(d, in, FlipAxis::UpDown, true);
    }
    // Reached only for a value that matches no enumerator. The cases cover 0..33, which is the
    // range createTransition lets through.
    return nullptr;
}

// The order must follow the enumerators' values: entry 14 is "page_curl" because PageCurl is 14.
// One name too many does not compile, but one too few does, and leaves a null pointer in the last
// place.
constexpr const char* kNames[kTransitionKindCount] = {
    "dissolve",          "fade_through_black",  "tile_wave_to_bottom_left",  "tile_wave_down",
    "tile_wave_to_top_right", "tile_wave_up",   "card_flip_diagonal",        "card_flip_left_right",
    "card_flip_up_down", "hop_and_scale",       "cover_from_bottom",         "cover_from_left",
    "cover_from_right",  "cover_from_top",      "page_curl",                 "wipe_generic",
    "wipe_horizontal",   "wipe_from_centre",    "wipe_to_centre",            "clock_wipe_counter_clockwise",
    "clock_wipe_clockwise", "wipe_vertical",    "spin_zoom",                 "shrink_out_grow_in",
    "push_from_bottom",  "push_from_left",      "push_from_right",           "push_from_top",
    "strips_vertical",   "strips_horizontal",   "tiles_random_off",          "zoom_card_flip_diagonal",
    "zoom_card_flip_left_right", "zoom_card_flip_up_down",
};

}  // namespace

TransitionScene* createTransition(int kind, float duration, Scene* incoming) {
    // This test has to come first, since the message for a missing scene below already uses the
    // number as an index into kNames.
    if (kind < 0 || kind >= kTransitionKindCount) {
        logError("Transition: kind %d is not one of 0..%d; no transition made", kind, kTransitionKindCount - 1);
        return nullptr;
    }
    if (!incoming) {
        logError("Transition: %s asked for without a scene to show", kNames[kind]);
        return nullptr;
    }
    TransitionScene* t = make(static_cast<TransitionKind>(kind), duration, incoming);
    // The create() calls are not told the number, so it is set here, once for whichever class was
    // made.
    if (t) t->setKind(kind);
    return t;
}

// Accepts numbers outside the range without logging: -1 or 34 gives "none". The result points to a
// string literal, so the caller may keep it and must not free it.
const char* transitionKindName(int kind) {
    return kind >= 0 && kind < kTransitionKindCount ? kNames[kind] : "none";
}

}  // namespace tw
