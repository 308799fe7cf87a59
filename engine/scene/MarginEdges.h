#pragma once
// How a screen's backdrop carries on into the frame's margins. A picture (or a solid
// rectangle) that reaches one of the window's edges is continued past that edge to the
// edge of all the frame shows: each of its outermost rows or columns of stored texels is
// drawn on across the margin beyond it, softening as it goes, so a sky goes on up, a
// floor on down and a wall on to the side, with no seam where the window ends. Nothing
// of this is drawn on a frame the window fills.
#include <array>

#include "engine/base/RefPtr.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace tw {

class MarginEdges {
public:
    // Draws the continuation of `q` (just drawn) into the margins it reaches, through `r`.
    // Only upright quads (no turn, no rotated source) carry on; others draw nothing more.
    void draw(Renderer& r, const Quad& q);

private:
    // One edge of the picture repeated across the margin it fills, as a texture of as
    // many texels as the picture would have there: drawn over the margin it is sampled
    // as densely as the picture beside it, so the two meet without a seam.
    struct Edge {
        RefPtr<Texture> texture;
        uint64_t serial = 0;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0, row = -1, column = -1, width = 0, height = 0, fade = 0;
    };
    enum Side { Left, Right, Bottom, Top, BottomLeft, BottomRight, TopLeft, TopRight };
    // The texture for `side`: the stored texels [x0, x1) x [y0, y1) of `tex`, each row a
    // copy of `row` (or each column of `column`) where that is not -1, width x height
    // texels, softening over `fade` texels away from the picture. Made again only when
    // any of that changed.
    Texture* edgeTexture(Side side, const Texture& tex, int x0, int y0, int x1, int y1, int row, int column,
                         int width, int height, int fade);

    std::array<Edge, 8> edges_;
};

}  // namespace tw
