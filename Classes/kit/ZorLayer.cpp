/*
 * Makes plain and coloured layers, autoreleased and added to the parent when there is one.
 */
#include "kit/ZorLayer.h"

#include "engine/app/Director.h"

ZorLayer* ZorLayer::layerAdd(tw::Node* parent) {
    auto* layer = new ZorLayer();
    layer->autorelease();
    if (parent) parent->addChild(layer);
    return layer;
}

ZorColorLayer* ZorLayer::layerAdd(tw::Node* parent, int r, int g, int b, int a) {
    // Wraps instead of clamping: 256 becomes 0 and -1 becomes 255.
    auto byte = [](int v) { return static_cast<uint8_t>(v & 0xff); };
    auto* layer = new ZorColorLayer({byte(r), byte(g), byte(b), byte(a)}, tw::Director::instance().winSize());
    layer->autorelease();
    if (parent) parent->addChild(layer);
    return layer;
}

ZorColorLayer* ZorLayer::layerAdd(tw::Node* parent, int r, int g, int b, int a, float w, float h) {
    ZorColorLayer* layer = layerAdd(parent, r, g, b, a);
    // The layer is already in the parent, at window size, when it gets its final size.
    layer->setContentSize({w, h});
    return layer;
}
