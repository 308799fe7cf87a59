// Pictures sent far outside the window, to infinity or to no number at all are drawn as
// nothing and cost no undefined arithmetic (the sanitizer build traps any float that does
// not fit the int it is turned into); a picture reaching in from far away still shows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/render/RenderTestSupport.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"

namespace tw::test {
namespace {

class FarCoordinatesTest : public RenderTest {
protected:
    // Looks at every seventh pixel of every seventh row, 92 x 138 samples of the 640 x 960 frame,
    // and stops at the first that is not opaque black. Alpha counts too, so a transparent pixel
    // fails just as a coloured one does.
    bool frameIsBlack() {
        for (int y = 0; y < 960; y += 7)
            for (int x = 0; x < 640; x += 7)
                if (pixelOf(frame(), x, y) != argb(255, 0, 0, 0)) return false;
        return true;
    }
};

TEST_F(FarCoordinatesTest, QuadsMeshesAndBatchesFarAwayDrawNothing) {
    Texture* tex =
        Texture::createFromImage(makeImage(16, 16, [](int, int) { return argb(255, 200, 100, 50); }));
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        AffineTransform transform;
    };
    // The values strain different steps: 6465465856 is a valid float but exceeds a 32-bit int's
    // 2147483647, 3e38 is finite until the picture's 16 multiplies it into infinity, and 16 times
    // 1e-30 is lost when added to 100.
    const Case cases[] = {
        {"where the studio parks its stickers", AffineTransform::translation(54665464.0f, 6465465856.0f)},
        {"far below and left", AffineTransform::translation(-3e12f, -4e15f)},
        {"past float's range", AffineTransform::translation(inf, -inf)},
        {"no number", AffineTransform::translation(nan, 10)},
        {"scaled to nothing", AffineTransform{1e-30f, 0, 0, 1e-30f, 100, 100}},
        {"scaled past everything", AffineTransform{3e38f, 0, 0, 3e38f, 1e37f, 1e37f}},
        {"turned far away", AffineTransform{0.7f, 0.7f, -0.7f, 0.7f, 1e10f, -1e10f}},
        {"a speck inside the window", AffineTransform{1e-6f, 0, 0, 1e-6f, 100.25f, 100.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        renderer().beginFrame();
        // Each case puts 18 quads into one frame: for two tints and three blends, the textured
        // quad alone, the same quad as a batch of one, and a copy without its texture.
        for (bool tinted : {false, true}) {
            for (BlendFunc blend : {BlendFunc{}, BlendFunc{gl::ZERO, gl::ONE_MINUS_SRC_ALPHA},
                                    BlendFunc{gl::DST_COLOR, gl::ZERO}}) {
                Quad q;
                q.texture = tex;
                q.source = {0, 0, 16, 16};
                q.size = {16, 16};
                q.transform = c.transform;
                q.blend = blend;
                if (tinted) q.color = {255, 0, 0};
                renderer().drawQuad(q);
                renderer().drawQuads(&q, 1);
                Quad solid = q;
                solid.texture = nullptr;
                renderer().drawQuad(solid);
            }
        }
        std::vector<MeshVertex> v;
        // Positions are transformed here, so infinity and NaN reach the mesh in its vertices and
        // not through a matrix.
        for (Vec2 p : {Vec2{0, 0}, Vec2{16, 0}, Vec2{0, 16}}) v.push_back({c.transform.apply(p), p});
        TriangleMesh mesh;
        mesh.texture = tex;
        mesh.vertices = v.data();
        mesh.triangleCount = 1;
        renderer().drawTriangles(mesh);
        renderer().endFrame();
        EXPECT_TRUE(frameIsBlack());
    }

    // A huge picture whose corner reaches into the window still covers it there.
    renderer().beginFrame();
    Quad q;
    q.texture = tex;
    q.source = {0, 0, 16, 16};
    q.size = {16, 16};
    // Spans -15000 to 1000 points both ways, so the 320 x 480 point window lies wholly inside the
    // last texel of each axis, from 15 up.
    q.transform = AffineTransform{1000, 0, 0, 1000, -15000, -15000};
    renderer().drawQuad(q);
    renderer().endFrame();
    EXPECT_EQ(pixelOf(frame(), 10, 950), argb(255, 200, 100, 50));
}

TEST_F(FarCoordinatesTest, ASpriteParkedFarAwayIsSkippedByDrawingAndHitTests) {
    Sprite* s = Sprite::createWithTexture(
        Texture::createFromImage(makeImage(32, 32, [](int, int) { return argb(255, 255, 255, 255); })));
    scene()->addChild(s);
    s->setPosition(54665464.0f, 6465465856.0f);
    draw();
    EXPECT_TRUE(frameIsBlack());
    EXPECT_FALSE(s->boundingBox().containsPoint({160, 240}));
    EXPECT_FALSE(s->boundingBox().containsPoint({0, 0}));
    // Floats near 6465465856 are 512 apart, so in float arithmetic the top and bottom of this
    // small box round to the position itself; the point is found only if the edges count as
    // inside.
    EXPECT_TRUE(s->boundingBox().containsPoint({54665464.0f, 6465465856.0f}));
}

}  // namespace
}  // namespace tw::test
