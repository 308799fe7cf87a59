/*
 * Turns page units into window points by one ratio per axis, reading the window size from the
 * director on each call and caching nothing.
 */
#include "shell/DesignSpace.h"

#include "engine/app/Director.h"
#include "kit/ZorImage.h"

namespace page {

tw::Size window() { return tw::Director::instance().winSize(); }
// With a 320 x 480 window, x(384) is 384 * 320 / 768 = 160 and y(512) is 512 * 480 / 1024 = 240.
float x(float pageX) { return pageX * window().width / kWidth; }
float y(float pageY) { return pageY * window().height / kHeight; }
tw::Point point(float pageX, float pageY) { return {x(pageX), y(pageY)}; }
float scaleX() { return window().width / kWidth; }
float scaleY() { return window().height / kHeight; }
float meanScale() { return (window().width / kWidth + window().height / kHeight) / 2; }

void applyDesignScale(tw::Node* node) {
    node->setScaleX(scaleX());
    node->setScaleY(scaleY());
}

ZorImage* picture(tw::Node* parent, const std::string& file, float pageX, float pageY, int z) {
    ZorImage* image = ZorImage::imageAdd(file);
    image->setPosition(x(pageX), y(pageY));
    applyDesignScale(image);
    if (parent) parent->addChild(image, z);
    return image;
}

}  // namespace page
