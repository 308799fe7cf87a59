// The Android host's frames reach its surface: the native library's own entry points,
// called as the host's renderer thread calls them, with an EGL pbuffer standing in for
// the window surface. What lands there is read back and must be the frame the renderer
// composed, texel for texel; a lost context (the surface and its context made anew,
// nativeInit again) draws the same again, and leaves nothing behind in the new context
// that the engine does not account for.
#include <GLES2/gl2.h>
#include <jni.h>

#include <filesystem>

#include "engine/app/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/platform/Settings.h"
#include "engine/render/PixmanRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/gles/BackendComparison.h"
#include "engine/render/gles/FramePresenter.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/render/RenderTestSupport.h"

extern "C" {
JNIEXPORT void JNICALL Java_org_twengine_lib_TwRenderer_nativeInit(JNIEnv*, jclass, jint, jint);
JNIEXPORT void JNICALL Java_org_twengine_lib_TwRenderer_nativeRender(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_org_twengine_lib_TwHelper_nativeSetFixedFrameTime(JNIEnv*, jclass, jdouble);
JNIEXPORT void JNICALL Java_org_twengine_lib_TwHelper_nativeShutdown(JNIEnv*, jclass);
}

namespace tw::test {
namespace {

constexpr int kW = 360, kH = 640;

// What the host's surface (framebuffer 0) shows, as a top-down picture.
Picture surfacePicture(int w, int h) {
    glFinish();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    Picture p;
    p.width = w, p.height = h;
    p.pixels.resize(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* q = &rgba[(size_t(h - 1 - y) * w + x) * 4];
            p.pixels[size_t(y) * w + x] = (uint32_t(q[3]) << 24) | (uint32_t(q[0]) << 16) | (uint32_t(q[1]) << 8) | q[2];
        }
    return p;
}

// Every texture, buffer, framebuffer and program alive in the current context.
size_t liveGlObjects() {
    size_t n = 0;
    for (GLuint name = 1; name < 4096; ++name)
        n += glIsTexture(name) + glIsBuffer(name) + glIsFramebuffer(name) + glIsProgram(name);
    return n;
}

void render(int frames) {
    for (int i = 0; i < frames; ++i) Java_org_twengine_lib_TwRenderer_nativeRender(nullptr, nullptr);
}

class AndroidSurface : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = whyNoGles(); !why.empty()) GTEST_SKIP() << "no OpenGL ES here: " << why;
        setLogEcho(false);
        dir_ = comparisonDir("android-surface");
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        Java_org_twengine_lib_TwHelper_nativeShutdown(nullptr, nullptr);
        setLogEcho(true);
    }
    ::testing::AssertionResult showsTheFrame(const std::string& name) {
        auto* gpu = dynamic_cast<GlesRenderer*>(Director::instance().renderer());
        if (!gpu) return ::testing::AssertionFailure() << "the library did not choose the GPU renderer";
        const Picture frame = pictureOf(gpu->frame());
        return samePicture(frame, surfacePicture(kW, kH), dir_, name, 0, false);
    }
    std::string dir_;
};

TEST_F(AndroidSurface, ShowsTheComposedFrameAndSurvivesALostContext) {
    FileUtils::instance().setAssetRoot(TW_ASSET_DIR);
    Settings::useFile(dir_ + "/settings.xml");
    std::string why;
    auto surface = EglContext::create(why, kW, kH);
    ASSERT_TRUE(surface) << why;
    Java_org_twengine_lib_TwHelper_nativeSetFixedFrameTime(nullptr, nullptr, 1.0 / 60);
    Java_org_twengine_lib_TwRenderer_nativeInit(nullptr, nullptr, kW, kH);
    render(60);
    EXPECT_TRUE(showsTheFrame("first-surface"));
    // The splash is not a black screen.
    const Picture first = surfacePicture(kW, kH);
    size_t lit = 0;
    for (uint32_t p : first.pixels) lit += (p & 0x00ffffffu) != 0;
    EXPECT_GT(lit, first.pixels.size() / 2);

    // Lost twice: each new context holds what the engine holds, and no more.
    size_t held[2] = {0, 0};
    for (int loss = 0; loss < 2; ++loss) {
        surface.reset();
        surface = EglContext::create(why, kW, kH);
        ASSERT_TRUE(surface) << why;
        Java_org_twengine_lib_TwRenderer_nativeInit(nullptr, nullptr, kW, kH);
        render(20);
        EXPECT_TRUE(showsTheFrame("after-loss-" + std::to_string(loss)));
        auto* gpu = dynamic_cast<GlesRenderer*>(Director::instance().renderer());
        ASSERT_NE(gpu, nullptr);
        held[loss] = liveGlObjects();
        // The presenter's program and quad buffer beside the renderer's own.
        EXPECT_EQ(held[loss], gpu->glObjectCount() + 2);
    }
    EXPECT_EQ(held[0], held[1]);

    // The surface changed but the context stayed: nothing is made twice.
    Java_org_twengine_lib_TwRenderer_nativeInit(nullptr, nullptr, kW, kH);
    render(20);
    EXPECT_TRUE(showsTheFrame("same-context"));
    EXPECT_EQ(liveGlObjects(), held[1]);
}

// A host whose frames are drawn in software is shown the same way, through an upload.
class SoftwareFrameOnASurface : public RenderTest {};

TEST_F(SoftwareFrameOnASurface, IsShownTexelForTexel) {
    if (const std::string why = whyNoGles(); !why.empty()) GTEST_SKIP() << "no OpenGL ES here: " << why;
    std::string why;
    auto surface = EglContext::create(why, 640, 960);
    ASSERT_TRUE(surface) << why;
    scene()->addChild(ColorLayer::create({30, 140, 220, 255}));
    Sprite* s = Sprite::createWithTexture(Texture::createFromImage(makeImage(64, 64, [](int x, int y) {
        return ((x / 8 + y / 8) % 2) ? argb(255, 250, 210, 40) : argb(128, 0, 60, 0);
    })));
    s->setPosition(100, 300);
    s->setRotation(20);
    scene()->addChild(s);
    draw();
    FramePresenter presenter;
    ASSERT_TRUE(presenter.present(*Director::instance().renderer(), 0, 640, 960));
    EXPECT_TRUE(samePicture(pictureOf(renderer().frame()), surfacePicture(640, 960),
                            comparisonDir("android-surface"), "software-frame", 0, false));
    EXPECT_EQ(presenter.glObjectCount(), 3u);
}

// A frame composited only where it changed goes up only there, and the surface still shows
// the whole frame.
TEST_F(SoftwareFrameOnASurface, UploadsOnlyWhatChanged) {
    if (const std::string why = whyNoGles(); !why.empty()) GTEST_SKIP() << "no OpenGL ES here: " << why;
    std::string why;
    auto surface = EglContext::create(why, 640, 960);
    ASSERT_TRUE(surface) << why;
    Director& d = Director::instance();
    d.setDamageOnly(true);
    scene()->addChild(ColorLayer::create({30, 140, 220, 255}));
    Sprite* s = Sprite::createWithTexture(Texture::createFromImage(makeImage(64, 64, [](int x, int y) {
        return ((x / 8 + y / 8) % 2) ? argb(255, 250, 210, 40) : argb(128, 0, 60, 0);
    })));
    s->setPosition(100, 300);
    scene()->addChild(s);
    draw();
    FramePresenter presenter;
    ASSERT_TRUE(presenter.present(*d.renderer(), 0, 640, 960));
    s->setPosition(120, 280);
    draw();
    ASSERT_FALSE(d.lastFrameWhole());
    ASSERT_TRUE(presenter.present(*d.renderer(), 0, 640, 960, &d.lastDamage()));
    const std::string dir = comparisonDir("android-surface");
    EXPECT_TRUE(samePicture(pictureOf(renderer().frame()), surfacePicture(640, 960), dir, "moved-sprite", 0, false));
    // Nothing said changed: a pixel scribbled on the frame stays off the surface.
    const RenderTarget& f = renderer().frame();
    const uint32_t was = f.pixel(600, 20);
    f.pixels()[20 * f.strideBytes() / 4 + 600] = 0xffff00ffu;
    const std::vector<PixelBox> nothing;
    ASSERT_TRUE(presenter.present(*d.renderer(), 0, 640, 960, &nothing));
    EXPECT_EQ(surfacePicture(640, 960).pixels[20 * 640 + 600], was);
}

}  // namespace
}  // namespace tw::test
