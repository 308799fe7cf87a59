#pragma once
// Helpers the transition kinds draw with: a scene drawn into a picture of the frame's
// size, that picture drawn back over the window (whole, through a mesh, or in part), and
// the window-centred transforms the moving kinds use.
#include <memory>

#include "engine/actions/grid/GridMesh.h"
#include "engine/app/TransitionScene.h"
#include "engine/base/RefPtr.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Texture.h"

namespace tw {

class CapturedScene {
public:
    CapturedScene() = default;
    CapturedScene(const CapturedScene&) = delete;
    CapturedScene& operator=(const CapturedScene&) = delete;

    // Draws `scene` (as it would be drawn on screen) into the picture. Null draws nothing.
    void capture(Renderer& r, Scene* scene);
    // The picture; valid after a capture.
    Texture* texture() const { return texture_.get(); }
    // The window's rectangle in the picture's own pixels (rows as stored).
    Rect windowRect() const;
    // Where the window's points fall in the picture, for meshes spanning the window.
    GridMesh::Source meshSource() const;

    // The window-sized picture drawn through `toWorld` (window points -> window points).
    void draw(Renderer& r, const AffineTransform& toWorld, uint8_t opacity = 255) const;

private:
    std::unique_ptr<RenderTarget> picture_;
    RefPtr<Texture> texture_;
    float scale_ = 1;
    Vec2 offset_;
};

// p -> centre + rotate(scale * (p - centre)) + shift, degrees clockwise.
AffineTransform aroundPoint(Vec2 centre, float scaleX, float scaleY, float degrees, Vec2 shift = {});
// Solid black over the whole window and beyond.
void drawCurtain(Renderer& r, Color3B color, uint8_t opacity);
Size windowSize();

}  // namespace tw

namespace tw {

// The common base of the kinds: how they are made.
class EffectTransition : public TransitionScene {
protected:
    EffectTransition() = default;
    // Initialises a new kind object and hands it out autoreleased (null, deleted, when
    // there is no incoming scene).
    template <class T>
    static T* finishCreate(T* t, float duration, Scene* incoming) {
        if (!t->init(duration, incoming)) {
            delete t;
            return nullptr;
        }
        t->autorelease();
        return t;
    }
};

}  // namespace tw
