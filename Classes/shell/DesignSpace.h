#pragma once
// Every screen is laid out on a 768 x 1024 portrait page (origin bottom left, y up); the
// engine's window is always 320 x 480 points. These turn page numbers into window points
// and the two scales pictures drawn for the page are given.
#include <string>

#include "engine/base/Geometry.h"

class ZorImage;
namespace tw {
class Node;
}

namespace page {

constexpr float kWidth = 768;
constexpr float kHeight = 1024;

// The engine's window in points, read afresh each time (it never changes while playing).
tw::Size window();
// A horizontal page position or distance in window points.
float x(float pageX);
// A vertical page position or distance in window points.
float y(float pageY);
tw::Point point(float pageX, float pageY);
// The design scale: what a picture drawn for the page is scaled by on each axis.
float scaleX();
float scaleY();
// One scale for what must keep its aspect: the mean of the two design scales.
float meanScale();
// Gives a node the design scale on both axes.
void applyDesignScale(tw::Node* node);
// A picture added to `parent` at page point (pageX, pageY), at z-order `z`, with the
// design scale. Autoreleased; the parent keeps it.
ZorImage* picture(tw::Node* parent, const std::string& file, float pageX, float pageY, int z = 0);

}  // namespace page
