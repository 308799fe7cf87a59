#pragma once
// The old scene curls away like a page turned forward: from the bottom-right corner the
// page rolls over a cylinder towards the top left, its back (lighter) showing, until it
// has left the window and the new scene lies open. create() returns an autoreleased
// transition (null without a scene).
#include <utility>
#include <vector>

#include "engine/app/transitions/CapturedScene.h"

namespace tw {

class TransitionPageCurl : public EffectTransition {
public:
    // `backwards` curls the page in from the top left instead.
    static TransitionPageCurl* create(float duration, Scene* incoming, bool backwards = false);
    bool isBackwards() const { return backwards_; }

protected:
    void drawTransition(Renderer& r, const AffineTransform& parentToWorld, float t) override;

private:
    TransitionPageCurl();
    void bend(float t);
    // The bent page as the grid would draw it, less the front triangles its own opaque
    // back covers: those pixels end up the back's whatever is drawn under it.
    void drawPage(Renderer& r, const AffineTransform& toWorld);
    void dropHiddenFront(Renderer& r, const Texture& texture);
    bool backwards_ = false;
    GridMesh mesh_;
    CapturedScene picture_;

    // Scratch of drawPage(), kept to spare an allocation per frame.
    struct Piece {
        Vec3 c[4];  // bl, br, tl, tr
        Vec2 s[4];
        float depth;
    };
    std::vector<Piece> pieces_;
    std::vector<uint32_t> order_;
    std::vector<MeshVertex> front_, back_;
    std::vector<uint32_t> backPiece_;
    std::vector<int8_t> pieceOpaque_;
    std::vector<std::vector<std::pair<int, int>>> covered_;
    std::vector<MeshVertex> kept_;
};

}  // namespace tw
