#pragma once
// The vertical squeeze every scene applies to its root layer. The layer is anchored at its
// top centre, so the top edge stays put and a strip frees up at the bottom for the host's
// banner.
//
// A scene calls screenFitInit(this) at the end of its creation (its ScaleMyView_Init) and
// screenFitUpdate(this) every frame (its ScaleMyView / the splash's ScaleMyViewBottomAds).
namespace tw {
class Node;
}

// Applies the last requested squeeze at once (a negative request flips the layer, as the
// host asked) and marks the request as taken.
void screenFitInit(tw::Node* layer);
// When a request is pending: a 0.5 s scale-to of scale x 1 and scale y |trunc(ScalePixels)| / 100,
// and the request is marked as taken. Otherwise one flag test, nothing allocated.
void screenFitUpdate(tw::Node* layer);

// The length of the animated squeeze, in seconds.
constexpr float kScreenFitSeconds = 0.5f;
