#pragma once
// The kit's sprite. Every factory makes a ZorImage, so the property calls below work on
// whatever it returns.
#include <string>

#include "kit/ZorNodeOps.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

class ZorImage : public ZorNodeOps<tw::Sprite> {
public:
    // The whole picture `file` at (x, y) (or (0, 0)), added to `parent` with its plain
    // add-child. Autoreleased; the parent keeps it. A missing picture shows the engine's
    // placeholder.
    static ZorImage* imageAdd(tw::Node* parent, const std::string& file, float x, float y);
    static ZorImage* imageAdd(tw::Node* parent, const std::string& file);
    // Not added anywhere: autoreleased, retain it or use it within the frame.
    static ZorImage* imageAdd(const std::string& file);
    // Autoreleased, not added; null for a null frame.
    static ZorImage* imageAddWithSpriteFrame(tw::SpriteFrame* frame);
    // Autoreleased, not added; null (after a kit assertion naming it) for a name the
    // sprite-frame cache does not hold.
    static ZorImage* imageAddWithSpriteFrameName(const std::string& name);

    // Shows `file` through the current rectangle: size, position and the rest stay.
    void imageChange(const std::string& file);
    // Each channel reduced to its low 8 bits.
    void applyColor(int r, int g, int b);
    void applyFlipX(bool flip) { setFlipX(flip); }
    void applyFlipY(bool flip) { setFlipY(flip); }
    // True when not visible.
    bool fetchHidden() const { return !isVisible(); }

protected:
    ZorImage() = default;
};
