#pragma once
// Helpers the transition kinds draw with: a scene drawn into a picture of the frame's
// size, that picture drawn back over all the frame shows (whole, through a mesh, or in
// part), and the window-centred transforms the moving kinds use. Kinds that draw the
// picture work in the shown area's own points: (0, 0) is its bottom-left corner, which
// lies in the margin below or beside the window where the frame has margins.
#include <memory>

#include "engine/actions/grid/GridMesh.h"
#include "engine/app/TransitionScene.h"
#include "engine/base/RefPtr.h"
#include "engine/render/FrameFingerprint.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Texture.h"

namespace tw {

class CapturedScene {
public:
    CapturedScene() = default;
    CapturedScene(const CapturedScene&) = delete;
    CapturedScene& operator=(const CapturedScene&) = delete;

    // Draws `scene` (as it would be drawn on screen) into the picture. Null draws nothing.
    // The stage's own backend draws it only when the scene's drawing has changed since
    // it last did (or pictures were drawn into meanwhile).
    void capture(Renderer& r, Scene* scene);
    // The picture; valid after a capture.
    Texture* texture() const { return texture_.get(); }
    // The shown area's rectangle in the picture's own pixels (rows as stored): all of it.
    Rect shownRect() const;
    // Where the shown area's points fall in the picture, for meshes spanning it.
    GridMesh::Source meshSource() const;

    // The picture drawn over the shown area through `toWorld` (window points -> window
    // points), margins and all.
    void draw(Renderer& r, const AffineTransform& toWorld, uint8_t opacity = 255) const;

private:
    std::unique_ptr<RenderTarget> picture_;
    RefPtr<Texture> texture_;
    float scale_ = 1;
    Vec2 offset_;
    // What the picture holds: the fingerprint of the drawing it was made from, by whom,
    // and the count of offscreen writes just after.
    FrameFingerprint probe_;
    bool kept_ = false;
    uint64_t drawing_ = 0;
    const Renderer* keeper_ = nullptr;
    uint64_t writesAfter_ = 0;
};

// p -> centre + rotate(scale * (p - centre)) + shift, degrees clockwise.
AffineTransform aroundPoint(Vec2 centre, float scaleX, float scaleY, float degrees, Vec2 shift = {});
// Solid colour over the whole window and its margins.
void drawCurtain(Renderer& r, Color3B color, uint8_t opacity);
Size windowSize();
// The window points the frame shows: the window and any margins.
Rect shownArea();
// `parentToWorld` for drawing in the shown area's own points.
AffineTransform onShownArea(const AffineTransform& parentToWorld);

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
