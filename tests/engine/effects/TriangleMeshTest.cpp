#include <cmath>

#include "engine/actions/grid/GridMesh.h"
#include "engine/render/RenderTestSupport.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"

namespace tw::test {
namespace {

class TriangleMeshTest : public RenderTest {};

// A half-transparent picture cut into many pieces, each piece bent its own way: every
// pixel inside is drawn exactly once (no gap, no doubled seam), and the pieces of a flat
// grid copy the picture pixel for pixel.
TEST_F(TriangleMeshTest, PiecesMeetWithoutSeams) {
    useUnitStorage();
    Texture* tex = Texture::createFromImage(makeImage(200, 200, [](int, int) { return argb(128, 64, 32, 0); }));
    GridMesh mesh(GridMesh::Kind::Vertices, {9, 7}, {100, 100});
    // Interior corners pushed about so that no two cells share a source mapping.
    for (int j = 1; j < 7; ++j)
        for (int i = 1; i < 9; ++i) {
            Vec3 v = mesh.originalVertex(i, j);
            mesh.setVertex(i, j, {v.x + 2.3f * std::sin(i * 1.7f + j), v.y + 2.1f * std::cos(j * 2.3f + i), 0});
        }
    GridMesh::Source src{tex, {0, 0, 200, 200}, false};
    renderer().beginFrame();
    renderer().clear({0, 0, 0, 0});
    mesh.draw(renderer(), src, AffineTransform::translation(60, 100), {});
    // Points 60..160 x 100..200 are pixels 120..320 x 560..760; stay off the jagged rim.
    EXPECT_TRUE(sameImage(frame(), 124, 564, 192, 192, [](int, int) { return argb(128, 64, 32, 0); }, 1));
}

TEST_F(TriangleMeshTest, AFlatGridCopiesThePictureExactly) {
    useUnitStorage();
    auto pattern = [](int x, int y) { return argb(255, (x * 7) & 255, (y * 5) & 255, (x ^ y) & 255); };
    Texture* tex = Texture::createFromImage(makeImage(128, 96, pattern));
    GridMesh mesh(GridMesh::Kind::Tiles, {8, 6}, {64, 48});
    GridMesh::Source src{tex, {0, 0, 128, 96}, false};
    renderer().beginFrame();
    mesh.draw(renderer(), src, AffineTransform::translation(10, 20), {});
    // Window point (10, 68) is the picture's top-left: pixel (20, 960 - 136).
    EXPECT_TRUE(sameImage(frame(), 20, 960 - 136, 128, 96, pattern));
}

}  // namespace
}  // namespace tw::test
