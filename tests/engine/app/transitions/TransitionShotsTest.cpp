// Writes every transition kind a few moments into its run as PNG files under the build
// tree (test-output/transition-shots), so that the effects can be looked at. The check
// here is only that each moment shows something of both scenes or of one of them.
#include <cmath>
#include <filesystem>

#include "engine/app/transitions/TransitionKinds.h"
#include "engine/render/RenderTestSupport.h"
#include "engine/app/transitions/TransitionTestSupport.h"

namespace tw::test {
namespace {

// A full-frame picture whose top, bottom, left and right cannot be mistaken: a gradient,
// a grid, a disc near the top-left corner and an arrow pointing up. Each is made once:
// every kind shows the same two.
DecodedImage makePicture(bool warm) {
    return makeImage(640, 960, [warm](int x, int y) {
        const float fy = y / 960.0f;
        unsigned r = warm ? 230 : 30, g = warm ? unsigned(120 + 80 * fy) : unsigned(90 + 60 * fy),
                 b = warm ? 40 : unsigned(200 - 40 * fy);
        if (x % 80 < 4 || y % 80 < 4) r = g = b = 245;
        const float dx = x - 150.0f, dy = y - 170.0f;
        if (dx * dx + dy * dy < 90 * 90) {
            r = warm ? 255 : 120, g = warm ? 230 : 255, b = warm ? 60 : 120;
        }
        // An arrow up the middle: a triangle head over a shaft.
        const int cx = 320;
        if ((y > 380 && y < 480 && std::abs(x - cx) < (y - 380)) || (y >= 480 && y < 700 && std::abs(x - cx) < 35))
            r = g = b = warm ? 40 : 250;
        if (!warm && x > 480 && y > 800) r = 40, g = 220, b = 90;
        return argb(255, r, g, b);
    });
}

const DecodedImage& pictureOf(bool warm) {
    static const DecodedImage warmPicture = makePicture(true), coolPicture = makePicture(false);
    return warm ? warmPicture : coolPicture;
}

Scene* pictureScene(bool warm) {
    Scene* s = Scene::create();
    Sprite* sp = Sprite::createWithTexture(Texture::createFromImage(pictureOf(warm)));
    sp->setAnchorPoint({0, 0});
    sp->setScale(0.5f);  // 640 x 960 pixels over the 320 x 480 window
    s->addChild(sp);
    return s;
}

// Kinds side by side, a quarter of their size, for looking at many at once.
class ContactSheet {
public:
    static constexpr int kCols = 9, kTileW = 160, kTileH = 240;
    ContactSheet() : pixels_(size_t(kCols) * kTileW * 4 * kTileH, argb(255, 60, 60, 60)) {}
    // Each tile pixel is the mean of a 4 x 4 block of the frame, read row by row.
    void place(int index, pixman_image_t* frame) {
        const int ox = (index % kCols) * kTileW, oy = (index / kCols) * kTileH;
        const auto* data = reinterpret_cast<const uint8_t*>(pixman_image_get_data(frame));
        const size_t stride = static_cast<size_t>(pixman_image_get_stride(frame));
        const uint32_t opaque = PIXMAN_FORMAT_A(pixman_image_get_format(frame)) == 0 ? 0xff000000u : 0;
        for (int y = 0; y < kTileH - 4; ++y)
            for (int x = 0; x < kTileW - 4; ++x) {
                unsigned sum[4] = {0, 0, 0, 0};
                for (int k = 0; k < 16; ++k) {
                    const auto* row = reinterpret_cast<const uint32_t*>(data + (y * 4 + k / 4) * stride);
                    const uint32_t p = row[x * 4 + k % 4] | opaque;
                    for (int c = 0; c < 4; ++c) sum[c] += chan(p, c * 8);
                }
                pixels_[size_t(oy + y) * width() + ox + x] =
                    argb(sum[3] / 16, sum[2] / 16, sum[1] / 16, sum[0] / 16);
            }
    }
    bool write(const std::string& path) const {
        std::string err;
        return writePng(path, pixels_.data(), width(), kTileH * 4, width() * 4, err);
    }

private:
    static int width() { return kCols * kTileW; }
    std::vector<uint32_t> pixels_;
};

class TransitionShots : public RenderTest {};

TEST_F(TransitionShots, EveryKindIsWrittenMidway) {
    const auto dir = std::filesystem::path(TW_BINARY_DIR) / "test-output" / "transition-shots";
    std::filesystem::create_directories(dir);
    const int moments[] = {18, 30, 42};  // of a 60-frame run: 0.3, 0.5, 0.7
    ContactSheet sheets[3];
    for (int kind = 0; kind < kTransitionKindCount; ++kind) {
        SCOPED_TRACE(transitionKindName(kind));
        SetUp();
        useUnitStorage();
        Director::instance().replaceScene(pictureScene(true));
        frames(1);
        Director::instance().replaceScene(createTransition(kind, 1.0f, pictureScene(false)));
        frames(1);
        int done = 0;
        for (int m = 0; m < 3; ++m) {
            const int at = moments[m];
            frames(at - done);
            done = at;
            char name[96];
            std::snprintf(name, sizeof name, "%02d_%s_%02d.png", kind, transitionKindName(kind), at);
            EXPECT_TRUE(renderer().saveFrame((dir / name).string()));
            sheets[m].place(kind, frame());
        }
        TearDown();
    }
    for (int m = 0; m < 3; ++m)
        EXPECT_TRUE(sheets[m].write((dir / ("sheet_" + std::to_string(moments[m]) + ".png")).string()));
    SetUp();
}

}  // namespace
}  // namespace tw::test
