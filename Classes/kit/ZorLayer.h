#pragma once
// The kit's layers. A plain layer is a ZorLayer; a coloured one is a ZorColorLayer (an
// engine colour layer); both take the same calls.
#include "kit/ZorNodeOps.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Layer.h"

template <class Base>
class ZorLayerOps : public ZorNodeOps<Base> {
public:
    void applyContentSize(float w, float h) { this->setContentSize({w, h}); }
    // True when the layer is shown (not inverted, unlike ZorImage::fetchHidden).
    bool checkHidden() const { return this->isVisible(); }
    bool checkTouchEnabled() const { return this->isTouchEnabled(); }
    // A point in world coordinates, in this layer's own space.
    tw::Point ZorconvertToNodeSpace(tw::Point world) const { return this->convertToNodeSpace(world); }

protected:
    using ZorNodeOps<Base>::ZorNodeOps;
};

class ZorColorLayer;

class ZorLayer : public ZorLayerOps<tw::Layer> {
public:
    // Each makes a window-sized layer at (0, 0), adds it to `parent` and returns it
    // (autoreleased; the parent keeps it). Colour channels and opacity are reduced to
    // their low 8 bits.
    static ZorLayer* layerAdd(tw::Node* parent);
    static ZorColorLayer* layerAdd(tw::Node* parent, int r, int g, int b, int a);
    // Then sized (w, h).
    static ZorColorLayer* layerAdd(tw::Node* parent, int r, int g, int b, int a, float w, float h);

protected:
    ZorLayer() = default;
};

class ZorColorLayer : public ZorLayerOps<tw::ColorLayer> {
protected:
    friend class ZorLayer;
    ZorColorLayer(tw::Color4B color, tw::Size size) : ZorLayerOps<tw::ColorLayer>(color, size) {}
};
