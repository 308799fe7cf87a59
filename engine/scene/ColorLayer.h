#pragma once
// A layer filled with one colour: a solid rectangle over its content size, drawn with
// the layer's colour, opacity and blend pair.
#include "engine/render/Renderer.h"
#include "engine/scene/Layer.h"

namespace tw {

class ColorLayer : public Layer {
public:
    // Autoreleased; window-sized, transparent black.
    static ColorLayer* create();
    // Autoreleased; window-sized. The colour's alpha becomes the layer's opacity.
    static ColorLayer* create(Color4B color);
    // Autoreleased; of the given size in points.
    static ColorLayer* create(Color4B color, float width, float height);
    const char* typeName() const override { return "color_layer"; }

    void setBlendFunc(BlendFunc blend) { blend_ = blend; }
    BlendFunc blendFunc() const { return blend_; }
    void setWidth(float w) { setContentSize({w, contentSize_.height}); }
    void setHeight(float h) { setContentSize({contentSize_.width, h}); }

    void draw(Renderer& r, const AffineTransform& nodeToWorld) override;

protected:
    ColorLayer(Color4B color, Size size);

    BlendFunc blend_;
};

}  // namespace tw
