// Quads handed over in one batch (particles) must land as they would one by one: each
// case is drawn both ways over the same busy background and compared pixel for pixel,
// within one step per channel.
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/render/RenderTestSupport.h"
#include "engine/render/RowBands.h"
#include "engine/render/Texture.h"
#include "engine/scene/ParticleSystem.h"

namespace tw::test {
namespace {

// The software renderer with the contract's own batch: every quad through drawQuad.
class OneByOneRenderer : public PixmanRenderer {
public:
    void drawQuads(const Quad* quads, size_t count) override { Renderer::drawQuads(quads, count); }
};

uint32_t softStar(int x, int y) {
    const double dx = (x + 0.5 - 24) / 24, dy = (y + 0.5 - 20) / 20;
    const double r = std::hypot(dx, dy), edge = 0.45 + 0.45 * std::fabs(std::cos(2.5 * std::atan2(dy, dx)));
    const unsigned a = r < edge ? 255 : r < 1 ? unsigned(200 * (1 - r)) : 0;
    // Premultiplied, and not grey: a channel mix-up shows.
    return argb(a, a, a * 3 / 4, a / 3);
}

uint32_t opaquePattern(int x, int y) { return argb(255, (x * 13) & 255, (y * 29) & 255, ((x ^ y) * 7) & 255); }

struct Case {
    const char* name;
    BlendFunc blend;
    Color3B color;
    uint8_t opacity;
    float degrees;  // turned about the quad's centre
    Vec2 at;        // window points of the quad's bottom-left before turning
    Size size;      // points
    bool opaqueTexture = false;
    bool flipX = false;
    bool colorMaskRed = false;  // draw with red masked off (the exact per-pixel path)
};

class BatchedQuadsTest : public RenderTest {
protected:
    // A background every blend leaves a trace on: gradients with partly transparent rows.
    void paintBackground() {
        uint32_t* px = renderer().frame().pixels();
        const int stride = renderer().frame().strideBytes() / 4;
        for (int y = 0; y < 960; ++y)
            for (int x = 0; x < 640; ++x) {
                const unsigned a = (y / 40) % 3 == 0 ? 128 : 255;
                px[size_t(y) * stride + x] = argb(a, (x * a / 640), (y * a / 960), ((x + y) & 63) * a / 255);
            }
    }
    std::vector<uint32_t> drawn(const std::vector<Quad>& quads, bool batched, bool maskRed) {
        renderer().beginFrame();
        paintBackground();
        if (maskRed) renderer().setColorMask(false, true, true, true);
        if (batched)
            renderer().drawQuads(quads.data(), quads.size());
        else
            for (const Quad& q : quads) renderer().drawQuad(q);
        renderer().setColorMask(true, true, true, true);
        renderer().endFrame();
        const RenderTarget& f = renderer().frame();
        std::vector<uint32_t> out(size_t(f.width()) * f.height());
        for (int y = 0; y < f.height(); ++y) std::memcpy(&out[size_t(y) * f.width()], &f.pixels()[size_t(y) * f.strideBytes() / 4], f.width() * 4);
        return out;
    }
};

TEST_F(BatchedQuadsTest, ABatchDrawsAsQuadsOneByOne) {
    useUnitStorage();
    Texture* star = Texture::createFromImage(makeImage(48, 40, softStar));
    Texture* opaque = Texture::createFromImage(makeImage(32, 32, opaquePattern));
    const BlendFunc add{gl::ONE, gl::ONE}, over{gl::ONE, gl::ONE_MINUS_SRC_ALPHA}, erase{gl::ZERO, gl::ONE_MINUS_SRC_ALPHA};
    const Case cases[] = {
        {"additive, tinted, turned", add, {255, 214, 10}, 255, 37, {100.3f, 200.7f}, {20, 22}},
        {"additive, faded, shrunk", add, {255, 255, 255}, 90, 200, {40.45f, 60.2f}, {6.5f, 7.3f}},
        {"additive, plain, grown, whole points", add, {255, 255, 255}, 255, 0, {150, 300}, {40, 40}},
        {"over, tinted and faded", over, {120, 255, 200}, 170, 123, {210.6f, 120.1f}, {30, 18}},
        {"over, opaque texture, turned", over, {255, 255, 255}, 255, 15, {60.2f, 380.9f}, {25, 25}, true},
        {"over, flipped", over, {200, 100, 50}, 255, 300, {250.5f, 420.5f}, {16, 12}, false, true},
        {"erase, turned", erase, {255, 255, 255}, 200, 71, {180.2f, 30.3f}, {24, 24}},
        {"half off the left and bottom", add, {90, 160, 255}, 255, 45, {-8.3f, -9.1f}, {22, 22}},
        {"half off the right and top", over, {255, 255, 255}, 255, 10, {310.4f, 470.2f}, {20, 20}},
        {"at a 1:1 copy", over, {255, 255, 255}, 255, 0, {120, 140}, {24, 20}},
        {"at a quarter turn", add, {255, 255, 255}, 255, 90, {20, 20}, {24, 20}},
        {"straight alpha pair", {gl::SRC_ALPHA, gl::ONE_MINUS_SRC_ALPHA}, {255, 255, 255}, 128, 5, {90, 90}, {30, 30}},
        {"another blend pair", {gl::DST_COLOR, gl::ZERO}, {255, 255, 255}, 255, 33, {230, 260}, {26, 26}},
        {"red masked off", add, {255, 200, 100}, 255, 62, {140.5f, 250.5f}, {28, 28}, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Many of them, overlapping, so that the order of blending counts as well.
        std::vector<Quad> quads;
        for (int k = 0; k < 12; ++k) {
            Quad q;
            q.texture = c.opaqueTexture ? opaque : star;
            q.source = {0, 0, q.texture->contentSize().width, q.texture->contentSize().height};
            q.size = c.size;
            q.flipX = c.flipX;
            q.color = c.color;
            q.opacity = c.opacity;
            q.blend = c.blend;
            const float rad = (c.degrees + k * (c.degrees == 0 || c.degrees == 90 ? 0 : 7.3f)) * 3.14159265f / 180;
            const float cs = std::cos(rad), sn = std::sin(rad), w = c.size.width / 2, h = c.size.height / 2;
            const Vec2 centre{c.at.x + w + k * 3, c.at.y + h + k * 2};
            q.transform = {cs, -sn, sn, cs, centre.x - (cs * w + sn * h), centre.y - (-sn * w + cs * h)};
            quads.push_back(q);
        }
        const std::vector<uint32_t> one = drawn(quads, false, c.colorMaskRed);
        const std::vector<uint32_t> batch = drawn(quads, true, c.colorMaskRed);
        EXPECT_TRUE(sameImage(frame(), 0, 0, 640, 960, [&](int x, int y) { return one[size_t(y) * 640 + x]; }, 1));
        // Something was drawn at all: the batch differs from the bare background.
        renderer().beginFrame();
        paintBackground();
        int changed = 0;
        for (int y = 0; y < 960; ++y)
            for (int x = 0; x < 640; ++x) changed += batch[size_t(y) * 640 + x] != pixelOf(frame(), x, y);
        EXPECT_GT(changed, 100);
    }
}

// A batch dense enough to be shared among helper threads gives the bits one thread gives:
// many large turned quads across the whole frame, additive and "over" in turn.
TEST_F(BatchedQuadsTest, ADenseBatchSharedAmongHelpersDrawsTheSameBits) {
    useUnitStorage();
    Texture* star = Texture::createFromImage(makeImage(48, 40, softStar));
    std::vector<Quad> quads;
    for (int k = 0; k < 300; ++k) {
        Quad q;
        q.texture = star;
        q.source = {0, 0, 48, 40};
        q.size = {30.0f + k % 17, 26.0f + k % 13};
        q.color = {255, static_cast<uint8_t>(120 + k % 130), static_cast<uint8_t>(k * 7 % 256)};
        q.opacity = static_cast<uint8_t>(90 + k % 160);
        q.blend = k % 3 ? BlendFunc{gl::ONE, gl::ONE} : BlendFunc{gl::ONE, gl::ONE_MINUS_SRC_ALPHA};
        const float rad = k * 0.37f, cs = std::cos(rad), sn = std::sin(rad);
        q.transform = {cs, -sn, sn, cs, 10.0f + (k * 37) % 300, 10.0f + (k * 53) % 460};
        quads.push_back(q);
    }
    RowBands& bands = RowBands::instance();
    const int helpers = bands.helpers();
    bands.setHelpers(0);
    const std::vector<uint32_t> alone = drawn(quads, true, false);
    bands.setHelpers(3);
    drawn(quads, true, false);
    bands.setHelpers(helpers);
    EXPECT_TRUE(sameImage(frame(), 0, 0, 640, 960, [&](int x, int y) { return alone[size_t(y) * 640 + x]; }, 0));
}

// A burst drawn by the particle system (one batch) against the same burst with every
// particle sent on its own.
TEST_F(BatchedQuadsTest, AParticleSystemDrawsAsItsParticlesOneByOne) {
    auto burst = [&](bool batched) {
        Director::instance().setRenderer(batched ? std::make_unique<PixmanRenderer>() : std::make_unique<OneByOneRenderer>());
        Scene* s = Scene::create();
        Director::instance().replaceScene(s);
        ParticleDescription d;
        d.maxParticles = 120, d.duration = -1, d.life = 1, d.lifeVariance = 0.3f, d.emissionRate = 120;
        d.angle = 90, d.angleVariance = 180, d.speed = 260, d.speedVariance = 80, d.gravity = {0, -300};
        d.positionVariance = {20, 20};
        d.startSize = 48, d.startSizeVariance = 16, d.endSize = 8, d.endSpin = 360;
        d.startColor.value = {1, 0.84f, 0.04f, 1}, d.startColor.variance = {0.12f, 0.12f, 0, 0.1f};
        d.endColor.value = {1, 0.72f, 0.01f, 0};
        d.blend = {gl::SRC_ALPHA, gl::ONE};
        ParticleSystem* p = ParticleSystem::createWithDescription(d, "burst");
        p->setTexture(Texture::createFromImage(makeImage(48, 40, softStar)));
        p->setRandomSeed(5);
        p->setScaleX(320.0f / 768), p->setScaleY(480.0f / 1024);
        p->setPosition(160, 240);
        s->addChild(p);
        frames(40);
        EXPECT_GT(p->particleCount(), 60);
        const RenderTarget& f = renderer().frame();
        std::vector<uint32_t> out(size_t(f.width()) * f.height());
        for (int y = 0; y < f.height(); ++y)
            for (int x = 0; x < f.width(); ++x) out[size_t(y) * f.width() + x] = f.pixel(x, y);
        return out;
    };
    const std::vector<uint32_t> one = burst(false);
    burst(true);
    EXPECT_TRUE(sameImage(frame(), 0, 0, 640, 960, [&](int x, int y) { return one[size_t(y) * 640 + x]; }, 1));
}

}  // namespace
}  // namespace tw::test
