/*
 * Each create overload ends in one autoreleased layer whose inherited size, colour and opacity are
 * copied into an untextured quad at every draw.
 */
#include "engine/scene/ColorLayer.h"

#include "engine/scene/MarginEdges.h"
#include "engine/scene/Stage.h"

namespace tw {

ColorLayer* ColorLayer::create() { return create(Color4B{0, 0, 0, 0}); }

ColorLayer* ColorLayer::create(Color4B color) {
    const Size win = Stage::instance().winSize();
    return create(color, win.width, win.height);
}

ColorLayer* ColorLayer::create(Color4B color, float width, float height) {
    auto* l = new ColorLayer(color, {width, height});
    l->autorelease();
    return l;
}

ColorLayer::ColorLayer(Color4B color, Size size) {
    color_ = {color.r, color.g, color.b};
    opacity_ = color.a;
    setContentSize(size);
}

void ColorLayer::draw(Renderer& r, const AffineTransform& nodeToWorld) {
    if (contentSize_.width <= 0 || contentSize_.height <= 0) return;
    Quad q;
    q.size = contentSize_;
    q.transform = nodeToWorld;
    q.color = color_;
    q.opacity = opacity_;
    q.blend = blend_;
    r.drawQuad(q);
    // Without a texture, MarginEdges draws plain strips and never touches its edge cache, so a
    // temporary loses nothing between frames; q must be complete by now.
    if (extendsToMargins_) MarginEdges().draw(r, q);
}

}  // namespace tw
