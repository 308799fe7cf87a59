// Pictures that need no filtering are not filtered: an unscaled picture at a fraction of
// a pixel lands on the nearest whole pixel, and a whole picture drawn upright at one
// steady scale is copied from a resampled copy from its second frame on.
#include <cstring>
#include <vector>

#include "engine/render/RenderTestSupport.h"
#include "engine/render/Texture.h"

namespace tw::test {
namespace {

uint32_t pattern(int x, int y) {
    const unsigned a = (x + y) % 5 == 0 ? 140 : 255;
    return argb(a, (x * 23) % 256 * a / 255, (y * 41) % 256 * a / 255, ((x ^ y) * 9) % 256 * a / 255);
}

class PictureSnapTest : public RenderTest {
protected:
    // One frame with `tex` drawn whole at window point (x, y), `size` points.
    std::vector<uint32_t> frameWith(Texture* tex, float x, float y, Size size) {
        renderer().beginFrame();
        Quad q;
        q.texture = tex;
        q.source = {0, 0, static_cast<float>(tex->pixelsWide()), static_cast<float>(tex->pixelsHigh())};
        q.size = size;
        q.transform = AffineTransform::translation(x, y);
        renderer().drawQuad(q);
        renderer().endFrame();
        const RenderTarget& f = renderer().frame();
        std::vector<uint32_t> out(size_t(f.width()) * f.height());
        for (int r = 0; r < f.height(); ++r)
            std::memcpy(&out[size_t(r) * f.width()], &f.pixels()[size_t(r) * f.strideBytes() / 4], f.width() * 4);
        return out;
    }
    static size_t differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, unsigned tolerance) {
        size_t n = 0;
        for (size_t i = 0; i < a.size(); ++i)
            for (int s : {0, 8, 16, 24}) {
                const int d = int(chan(a[i], s)) - int(chan(b[i], s));
                if (d > int(tolerance) || d < -int(tolerance)) {
                    ++n;
                    break;
                }
            }
        return n;
    }
};

TEST_F(PictureSnapTest, AnUnscaledPictureAtAFractionOfAPixelLandsOnTheNearestWholePixel) {
    useUnitStorage();
    Texture* tex = Texture::createFromImage(makeImage(60, 40, pattern));
    const Size size{30, 20};  // 60 x 40 pixels: unscaled
    // 10.3 points is 20.6 pixels: drawn as at 21 pixels, that is 10.5 points.
    const std::vector<uint32_t> whole = frameWith(tex, 10.5f, 50.0f, size);
    EXPECT_EQ(differing(frameWith(tex, 10.3f, 50.1f, size), whole, 0), 0u);

    renderer().setSnapUnscaled(false);
    EXPECT_GT(differing(frameWith(tex, 10.3f, 50.1f, size), whole, 0), 100u) << "sampled where it falls";
}

TEST_F(PictureSnapTest, APictureAtASteadyScaleIsCopiedFromItsResampledCopyFromTheSecondFrame) {
    useUnitStorage();
    Texture* tex = Texture::createFromImage(makeImage(120, 80, pattern));
    const Size half{30, 20};  // 60 x 40 pixels: half size
    const std::vector<uint32_t> filtered = frameWith(tex, 20, 40, half);
    const std::vector<uint32_t> copied = frameWith(tex, 20, 40, half);
    // The same sampling at whole-pixel places: the copy matches to rounding.
    EXPECT_EQ(differing(copied, filtered, 1), 0u);
    EXPECT_NE(tex->scaledCopy(0.5, 0.5, 1000), nullptr);
    EXPECT_EQ(pixman_image_get_width(tex->scaledCopy(0.5, 0.5, 1000)), 60);
}

TEST_F(PictureSnapTest, ACopyIsMadeOnlyForFactorsAskedForInTwoFramesAndNeverForTakingTurns) {
    useUnitStorage();
    Texture* tex = Texture::createFromImage(makeImage(64, 64, pattern));
    EXPECT_EQ(tex->scaledCopy(0.5, 0.5, 1), nullptr) << "first asked";
    EXPECT_EQ(tex->scaledCopy(0.5, 0.5, 1), nullptr) << "again in the same frame";
    EXPECT_EQ(tex->scaledCopy(0.6, 0.6, 2), nullptr) << "the factors changed";
    pixman_image_t* copy = tex->scaledCopy(0.6, 0.6, 3);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(tex->scaledCopy(0.6, 0.6, 4), copy) << "kept";
    EXPECT_EQ(tex->scaledCopy(0, 0.6, 5), nullptr);

    // Two scales taking turns: a few rebuilds, then no copy at all.
    Texture* other = Texture::createFromImage(makeImage(64, 64, pattern));
    int made = 0;
    for (unsigned f = 10; f < 40; ++f) made += other->scaledCopy(f % 4 < 2 ? 0.5 : 0.7, 0.5, f) != nullptr;
    EXPECT_LE(made, 8);
    EXPECT_EQ(other->scaledCopy(0.5, 0.5, 100), nullptr);
    EXPECT_EQ(other->scaledCopy(0.5, 0.5, 101), nullptr);

    // Pixels that change under the texture (a render texture's) are never copied.
    Texture* wrapped = Texture::createWrapping(tex->storedImage(), tex->contentSize(), tex->storageScale());
    for (unsigned f = 200; f < 204; ++f) EXPECT_EQ(wrapped->scaledCopy(0.5, 0.5, f), nullptr);
}

}  // namespace
}  // namespace tw::test
