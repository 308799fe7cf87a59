#include <cmath>
#include <vector>

#include "engine/actions/grid/GridMesh.h"
#include "engine/render/FilteredBlend.h"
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

// Turned, stretched pieces that sample past the picture's edges, tinted and blended three
// ways, filtered and not, over a busy target: the eight-pixel spans give the bits the
// single-pixel ones do.
TEST_F(TriangleMeshTest, WideSpansDrawWhatSinglePixelSpansDraw) {
    if (!filtered::available(filtered::Kernel::Avx2))
        GTEST_SKIP() << "no eight-pixel spans on this processor";
    useUnitStorage();
    Texture* tex = Texture::createFromImage(makeImage(90, 70, [](int x, int y) {
        const unsigned a = (x * 3 + y * 5) % 256;
        return argb(a, a * ((x * 7) % 256) / 255, a * ((y * 11) % 256) / 255, a / 2);
    }));
    struct Case {
        BlendFunc blend;
        Color3B color;
        uint8_t opacity;
        bool smooth = true;
    };
    const Case cases[] = {{{gl::ONE, gl::ONE_MINUS_SRC_ALPHA}, {255, 255, 255}, 255},
                          {{gl::ONE, gl::ONE_MINUS_SRC_ALPHA}, {200, 120, 40}, 180},
                          {{gl::ONE, gl::ONE}, {90, 255, 160}, 230},
                          {{gl::ZERO, gl::ONE_MINUS_SRC_ALPHA}, {255, 255, 255}, 140},
                          {{gl::ONE, gl::ONE_MINUS_SRC_ALPHA}, {222, 222, 222}, 255, false},
                          {{gl::ONE, gl::ONE}, {255, 255, 255}, 255, false}};
    std::vector<MeshVertex> v;
    for (int k = 0; k < 24; ++k) {
        // A triangle somewhere on (or partly off) the window, its source turned and
        // reaching a little past the picture.
        const float cx = -20.0f + (k * 53) % 360, cy = -20.0f + (k * 97) % 520, r = 25.0f + (k * 13) % 60;
        const float turn = k * 0.9f;
        for (int c = 0; c < 3; ++c) {
            const float a = turn + c * 2.0944f;
            v.push_back({{cx + r * std::cos(a), cy + r * std::sin(a)},
                         {45 + 52 * std::cos(a * 1.3f + k), 35 + 42 * std::sin(a * 0.8f - k)}});
        }
    }
    auto drawn = [&](const Case& c, filtered::Kernel ceiling) {
        filtered::setCeiling(ceiling);
        renderer().beginFrame();
        uint32_t* px = renderer().frame().pixels();
        const int stride = renderer().frame().strideBytes() / 4;
        for (int y = 0; y < 960; ++y)
            for (int x = 0; x < 640; ++x) {
                const unsigned a = (y / 30) % 2 ? 255 : 150;
                px[size_t(y) * stride + x] = argb(a, x * a / 640, y * a / 960, ((x + y) & 127) * a / 255);
            }
        TriangleMesh m;
        m.texture = tex;
        m.vertices = v.data();
        m.triangleCount = v.size() / 3;
        m.color = c.color;
        m.opacity = c.opacity;
        m.blend = c.blend;
        m.smooth = c.smooth;
        renderer().drawTriangles(m);
        renderer().endFrame();
        filtered::setCeiling(filtered::Kernel::Avx2);
        std::vector<uint32_t> out(size_t(640) * 960);
        for (int y = 0; y < 960; ++y)
            for (int x = 0; x < 640; ++x) out[size_t(y) * 640 + x] = pixelOf(frame(), x, y);
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "blend " << c.blend.src << "/" << c.blend.dst << " opacity "
                                        << int(c.opacity) << (c.smooth ? " filtered" : " nearest"));
        const std::vector<uint32_t> single = drawn(c, filtered::Kernel::Sse2);
        const std::vector<uint32_t> wide = drawn(c, filtered::Kernel::Avx2);
        int differ = 0;
        for (size_t i = 0; i < single.size(); ++i) differ += single[i] != wide[i];
        EXPECT_EQ(differ, 0);
    }
}

}  // namespace
}  // namespace tw::test
