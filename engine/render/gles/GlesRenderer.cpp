/*
 * Draws quads and triangle meshes with OpenGL ES 2, following the software renderer's rounding and
 * edge rules. The draw calls work out target pixels and texel coordinates on the CPU, sampling
 * finds or uploads the picture, useState opens a batch and flush sends the gathered vertices. A
 * change of GL state, target or clip has to flush first, since waiting vertices belong to the old
 * state. Render targets live both in memory and as GPU textures: gpuTarget brings their pixels up,
 * readBack brings them down.
 */
#include "engine/render/gles/GlesRenderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/PixelBounds.h"
#include "engine/render/Texture.h"
#include "engine/render/gles/EglContext.h"
#include "engine/render/gles/GlProgram.h"

namespace tw {
namespace {

constexpr uint32_t kSrcAlphaSaturate = 0x0308;
// A batch is sent when it holds this many vertices (a few hundred particles).
constexpr size_t kBatchVertices = 6 * 2048;
// A picture not drawn for this many frames gives its GPU copy back.
constexpr uint64_t kUnusedFrames = 180;

// a_mode picks how a fragment is coloured: 0 blends four texels, 1 copies the one texel under the
// sample, 2 gives the plain vertex colour. The fragment shader compares with 0.5 and 1.5, so a
// small interpolation error cannot change the path. On a target 800 pixels wide, x = 400 becomes 0
// in clip space.
const char* const kVertexShader = R"(
attribute vec2 a_pos;
attribute vec2 a_uv;
attribute vec4 a_clip;
attribute vec4 a_color;
attribute float a_mode;
uniform vec2 u_target;
varying vec2 v_uv;
varying vec4 v_clip;
varying vec4 v_color;
varying float v_mode;
void main() {
    // Target rows are kept top row first, so pixel y runs with GL's y.
    gl_Position = vec4(a_pos / u_target * 2.0 - 1.0, 0.0, 1.0);
    v_uv = a_uv;
    v_clip = a_clip;
    v_color = a_color;
    v_mode = a_mode;
}
)";

// Filtering as pixman's bilinear filter does it: the four texels around the sample,
// weights cut to 7 bits, texels outside the picture's rectangle transparent.
const char* const kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_tex;
uniform vec2 u_texSize;
uniform float u_opaque;
varying vec2 v_uv;
varying vec4 v_clip;
varying vec4 v_color;
varying float v_mode;
vec4 texel(vec2 ij) {
    vec2 c = ij + 0.5;
    if (c.x < v_clip.x || c.y < v_clip.y || c.x > v_clip.z || c.y > v_clip.w) return vec4(0.0);
    vec4 t = texture2D(u_tex, c / u_texSize);
    return vec4(t.rgb, max(t.a, u_opaque));
}
void main() {
    if (v_mode > 1.5) {
        gl_FragColor = v_color;
        return;
    }
    vec4 s;
    if (v_mode > 0.5) {
        s = texel(floor(v_uv));
    } else {
        vec2 p = v_uv - 0.5;
        vec2 f = floor(p);
        vec2 w = floor((p - f) * 128.0) / 128.0;
        vec4 top = mix(texel(f), texel(f + vec2(1.0, 0.0)), w.x);
        vec4 bottom = mix(texel(f + vec2(0.0, 1.0)), texel(f + vec2(1.0, 1.0)), w.x);
        s = mix(top, bottom, w.y);
    }
    gl_FragColor = s * v_color;
}
)";

// The order is a contract with flush: buildProgram binds these names to locations 0 to 4, and
// flush sets its vertex pointers by those numbers.
const char* const kAttributes[] = {"a_pos", "a_uv", "a_clip", "a_color", "a_mode"};

// An affine map in double precision: x' = a*x + c*y + tx and y' = b*x + d*y + ty, the identity by
// default.
struct Xf {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};
Xf of(const AffineTransform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }
// Applies n first and m after it.
Xf mul(const Xf& m, const Xf& n) {
    return {m.a * n.a + m.c * n.b, m.b * n.a + m.d * n.b, m.a * n.c + m.c * n.d,
            m.b * n.c + m.d * n.d, m.a * n.tx + m.c * n.ty + m.tx, m.b * n.tx + m.d * n.ty + m.ty};
}
// Divides by the determinant without a test, so the caller has to rule out a matrix that flattens
// the plane; drawQuad does so for toPix by its check of det.
Xf inverse(const Xf& m) {
    const double id = 1.0 / (m.a * m.d - m.b * m.c);
    return {m.d * id, -m.b * id, -m.c * id, m.a * id, (m.c * m.ty - m.d * m.tx) * id, (m.b * m.tx - m.a * m.ty) * id};
}
bool nearInt(double v, double eps) { return std::fabs(v - std::round(v)) < eps; }
bool isUnit(double v, double eps) { return std::fabs(std::fabs(v) - 1) < eps; }

// a * b / 255 rounded to the nearest, without a division. For 128 and 128: 16384 + 128 = 16512,
// plus 16512 >> 8 = 64 gives 16576, and >> 8 gives 64. A factor of 255 leaves the other one as it
// is.
uint8_t mul255(unsigned a, unsigned b) {
    unsigned t = a * b + 128;
    return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

// The premultiplied vertex colour in stored order (blue first), as the software
// renderer rounds it.
void tintOf(Color3B c, uint8_t opacity, float out[4]) {
    out[0] = mul255(c.b, opacity) / 255.0f;
    out[1] = mul255(c.g, opacity) / 255.0f;
    out[2] = mul255(c.r, opacity) / 255.0f;
    out[3] = opacity / 255.0f;
}

bool validFactor(uint32_t f, bool source) {
    switch (f) {
        case gl::ZERO: case gl::ONE: case gl::SRC_COLOR: case gl::ONE_MINUS_SRC_COLOR: case gl::SRC_ALPHA:
        case gl::ONE_MINUS_SRC_ALPHA: case gl::DST_ALPHA: case gl::ONE_MINUS_DST_ALPHA: case gl::DST_COLOR:
        case gl::ONE_MINUS_DST_COLOR:
            return true;
        case kSrcAlphaSaturate: return source;
        default: return false;
    }
}

// The pair as drawn: every picture is premultiplied, so the straight-alpha pair means
// the premultiplied "over", as in the software renderer; a factor GL ES has no use for
// counts as zero, as it does there.
BlendFunc drawnPair(BlendFunc b) {
    if (b == BlendFunc{gl::SRC_ALPHA, gl::ONE_MINUS_SRC_ALPHA}) return {gl::ONE, gl::ONE_MINUS_SRC_ALPHA};
    if (!validFactor(b.src, true)) b.src = gl::ZERO;
    if (!validFactor(b.dst, false)) b.dst = gl::ZERO;
    return b;
}

// With these three pairs a source of zero colour and zero alpha leaves the target unchanged.
// drawQuad relies on that when it fills a whole pixel box around a turned picture and when it
// skips a quad of opacity 0.
bool commonPair(const BlendFunc& b) {
    return b == BlendFunc{gl::ONE, gl::ONE_MINUS_SRC_ALPHA} || b == BlendFunc{gl::ZERO, gl::ONE_MINUS_SRC_ALPHA} ||
           b == BlendFunc{gl::ONE, gl::ONE};
}

// targetGone is a static hook and is given no renderer, so it finds through this list the ones
// that may hold a copy of the target.
std::vector<GlesRenderer*>& liveRenderers() {
    static std::vector<GlesRenderer*> all;
    return all;
}

// Fills the texture bound at the moment, so the caller binds first. GL ES 2 has no row length
// setting: a picture 3 pixels wide with a stride of 16 bytes instead of 12 goes up row by row.
void uploadPixels(pixman_image_t* img, int w, int h) {
    const int stride = pixman_image_get_stride(img);
    const auto* bits = reinterpret_cast<const uint8_t*>(pixman_image_get_data(img));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (stride == w * 4) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, bits);
        return;
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    for (int y = 0; y < h; ++y)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, w, 1, GL_RGBA, GL_UNSIGNED_BYTE, bits + static_cast<size_t>(y) * stride);
}

// Leaves the new texture bound, so an open batch has lost its own; both callers flush before this
// and mark the batch closed after it.
unsigned newTexture() {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // The shader filters by itself; the texture is read texel by texel.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

}  // namespace

// screen_ starts at one pixel and takes its real size from the viewport. Without a context of its
// own the renderer works in whichever one the host has current, and it may be made before there is
// any.
GlesRenderer::GlesRenderer(std::unique_ptr<EglContext> context) : own_(std::move(context)), screen_(1, 1, 1, {}) {
    if (own_) own_->makeCurrent();
    liveRenderers().push_back(this);
    RenderTarget::setGoneHook(&GlesRenderer::targetGone);
    stack_.reserve(8);
    stack_.push_back(&screen_);
    checkContext();
    syncScreen();
}

GlesRenderer::~GlesRenderer() {
    auto& all = liveRenderers();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    if (own_) own_->makeCurrent();
    // Objects are deleted only in the context they were made in, and own_ goes last because that
    // deletion needs its context alive.
    forgetAll(context_ && gles::currentContext() == context_);
    own_.reset();
}

// Drops the GPU side of a render target that is going away. The entry must go even when GL calls
// are not possible, since the map is keyed by address and a later target may get the same one.
void GlesRenderer::targetGone(const RenderTarget* t) {
    for (GlesRenderer* r : liveRenderers()) {
        auto it = r->targets_.find(t);
        if (it == r->targets_.end()) continue;
        if (r->ready_ && gles::currentContext() == r->context_) {
            // Waiting vertices may still read the texture about to be deleted.
            r->flush();
            glDeleteFramebuffers(1, &it->second.fbo);
            glDeleteTextures(1, &it->second.texture);
        }
        r->targets_.erase(it);
    }
}

// With deleteObjects the names are given back to GL, so the context that made them must be
// current; without it they are just forgotten. Pictures are uploaded again when next sampled.
// Vertices waiting in the batch are lost either way.
void GlesRenderer::forgetAll(bool deleteObjects) {
    if (deleteObjects) {
        for (auto& [serial, t] : textures_) glDeleteTextures(1, &t.id);
        for (auto& [target, t] : targets_) {
            glDeleteFramebuffers(1, &t.fbo);
            glDeleteTextures(1, &t.texture);
        }
        if (buffer_) glDeleteBuffers(1, &buffer_);
        if (program_) glDeleteProgram(program_);
    }
    textures_.clear();
    if (deleteObjects) {
        targets_.clear();
    } else {
        // The targets stay known: the next use makes their framebuffers again from the
        // pixels kept in memory (read back whenever drawing into one ended).
        for (auto& [target, t] : targets_) t.fbo = t.texture = 0;
    }
    buffer_ = program_ = 0;
    boundFbo_ = 0;
    vertices_.clear();
    batchOpen_ = false;
    ready_ = false;
}

// Compares the thread's current context with the one the objects belong to. Nothing is rebuilt
// while it is the same and ready, or while there is still none. A new context starts from scratch,
// and so does an unchanged one whose program could not be built: setUp is then tried again.
void GlesRenderer::checkContext() {
    void* now = gles::currentContext();
    if (now == context_ && (ready_ || !now)) {
        if (!now && !warnedNoContext_) {
            warnedNoContext_ = true;
            logError("Renderer: no OpenGL ES context is current; frames are not drawn");
        }
        return;
    }
    // The old context's objects went with it.
    forgetAll(false);
    context_ = now;
    if (!now) return;
    setUp();
}

void GlesRenderer::setUp() {
    program_ = gles::buildProgram(kVertexShader, kFragmentShader, kAttributes, 5, "sprite");
    // ready_ stays false here, which makes the draw calls return at once and flush throw its
    // vertices away.
    if (!program_) return;
    glGenBuffers(1, &buffer_);
    uTarget_ = glGetUniformLocation(program_, "u_target");
    uTexSize_ = glGetUniformLocation(program_, "u_texSize");
    uOpaque_ = glGetUniformLocation(program_, "u_opaque");
    uTex_ = glGetUniformLocation(program_, "u_tex");
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    maxTextureSize_ = maxSize > 0 ? maxSize : 2048;
    scissorOn_ = false;
    ready_ = true;
}

void GlesRenderer::setViewport(const ViewFit& fit) {
    fit_ = fit;
    hasFit_ = true;
    syncScreen();
}

void GlesRenderer::syncScreen() {
    if (hasFit_) screen_.follow(fit_);
}

// Order matters here: the context is settled first, as checkContext may forget the GL objects,
// then the screen takes its size, and only then is it bound and cleared. Targets left on the stack
// from before are dropped without a readback.
void GlesRenderer::beginFrame() {
    if (stack_.size() > 1) logError("Renderer: a frame began with %zu render targets still pushed", stack_.size() - 1);
    stack_.resize(1);
    if (own_ && gles::currentContext() != own_->context()) own_->makeCurrent();
    checkContext();
    syncScreen();
    ++frames_;
    if (frames_ % 60 == 0) evictUnused();
    if (!ready_) return;
    // Everything the host (or the presenter) may have changed since the last frame.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    scissorOn_ = false;
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DITHER);
    glEnable(GL_BLEND);
    glUseProgram(program_);
    glUniform1i(uTex_, 0);
    glActiveTexture(GL_TEXTURE0);
    glColorMask(writeB_, writeG_, writeR_, writeA_);
    batchOpen_ = false;
    bindTop();
    clear({0, 0, 0, 1});
}

// Targets still pushed are popped rather than cut off, so their pixels are read back to memory.
// The last batch goes out before glGetError, which then also covers its draw call.
void GlesRenderer::endFrame() {
    if (stack_.size() > 1) {
        logError("Renderer: a frame ended with %zu render targets still pushed", stack_.size() - 1);
        while (stack_.size() > 1) popTarget();
    }
    flush();
    // Said a few times, not every frame: a driver that refuses something refuses it often.
    if (ready_ && glErrorsLogged_ < 5) {
        if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
            ++glErrorsLogged_;
            logError("Renderer: the GL driver reported error 0x%04x during a frame", static_cast<unsigned>(e));
        }
    }
}

// Called from beginFrame every 60 frames. A picture last drawn in frame 100 passes the limit of
// 180 in frame 281 and goes at the next sweep, frame 300; if it is drawn again later, sampling
// uploads it anew.
void GlesRenderer::evictUnused() {
    if (!ready_ || gles::currentContext() != context_) return;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (frames_ - it->second.lastFrame > kUnusedFrames) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// Gives the GPU copy of a render target, uploading its pixels when the copy is missing or out of
// date, which a change in size, version or image pointer shows. An upload flushes and changes the
// texture binding, but the framebuffer binding is put back to boundFbo_.
GlesRenderer::GpuTarget& GlesRenderer::gpuTarget(RenderTarget& t) {
    GpuTarget& g = targets_[&t];
    g.lastFrame = frames_;
    if (g.fbo && g.width == t.width() && g.height == t.height() && g.version == t.version() && g.image == t.image())
        return g;
    // New, resized or written by the processor: its pixels go up again.
    flush();
    if (!g.texture) g.texture = newTexture();
    glBindTexture(GL_TEXTURE_2D, g.texture);
    uploadPixels(t.image(), t.width(), t.height());
    if (!g.fbo) glGenFramebuffers(1, &g.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.texture, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        logError("Renderer: a %dx%d render target cannot be drawn into on the GPU", t.width(), t.height());
    g.width = t.width();
    g.height = t.height();
    g.version = t.version();
    g.image = t.image();
    glBindFramebuffer(GL_FRAMEBUFFER, boundFbo_);
    // The texture is bound again by whoever draws next.
    batchOpen_ = false;
    return g;
}

// Makes the top of the stack the place GL draws to. The viewport, u_target and the scissor box
// depend on the target's size, so they are set again with a change of target.
void GlesRenderer::bindTop() {
    if (!ready_) return;
    RenderTarget& t = top();
    GpuTarget& g = gpuTarget(t);
    boundFbo_ = g.fbo;
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    glViewport(0, 0, t.width(), t.height());
    glUseProgram(program_);
    glUniform2f(uTarget_, static_cast<float>(t.width()), static_cast<float>(t.height()));
    applyScissor();
}

void GlesRenderer::windowClipChanged() {
    // What is gathered so far goes under the clip it was gathered under.
    flush();
    clipOn_ = windowClip();
    applyScissor();
}

void GlesRenderer::clipBoxChanged() {
    flush();
    const Rect* box = clipBox();
    boxOn_ = box != nullptr;
    // Kept in points, because applyScissor and clear turn it into the pixels of whichever target
    // is on top.
    if (box) box_ = *box;
    applyScissor();
}

// The window clip and the clip box as GL's scissor box (the framebuffer's rows run as
// the target's do).
void GlesRenderer::applyScissor() {
    if (!ready_) return;
    const bool on = scissorWanted();
    if (on) {
        RenderTarget& t = top();
        PixelBox b = clipOn_ && hasFit_ ? t.windowBox(fit_.window) : PixelBox{0, 0, t.width(), t.height()};
        if (boxOn_) {
            const PixelBox c = t.pointsBox(box_);
            b = {std::max(b.x0, c.x0), std::max(b.y0, c.y0), std::min(b.x1, c.x1), std::min(b.y1, c.y1)};
            // Boxes that do not meet would give a negative width, which glScissor refuses as an
            // error; an empty box lets nothing through instead. 0 to 10 and 15 to 20 meet in 15 to
            // 10, hence 0 to 0.
            if (b.x0 >= b.x1 || b.y0 >= b.y1) b = {0, 0, 0, 0};
        }
        glScissor(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
    }
    if (on != scissorOn_) {
        if (on)
            glEnable(GL_SCISSOR_TEST);
        else
            glDisable(GL_SCISSOR_TEST);
        scissorOn_ = on;
    }
}

// Copies a target's pixels from the GPU into its memory. It leaves that target's framebuffer
// bound, so popTarget and frame call bindTop afterwards.
void GlesRenderer::readBack(RenderTarget& t) {
    if (!ready_) return;
    flush();
    GpuTarget& g = gpuTarget(t);
    boundFbo_ = g.fbo;
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    auto* bits = reinterpret_cast<uint8_t*>(t.pixels());
    if (t.strideBytes() == t.width() * 4) {
        glReadPixels(0, 0, t.width(), t.height(), GL_RGBA, GL_UNSIGNED_BYTE, bits);
    } else {
        for (int y = 0; y < t.height(); ++y)
            glReadPixels(0, y, t.width(), 1, GL_RGBA, GL_UNSIGNED_BYTE, bits + static_cast<size_t>(y) * t.strideBytes());
    }
}

// The flush comes before the push because the waiting vertices belong to the target still bound. A
// null target is not pushed, so it must not be matched by a popTarget.
void GlesRenderer::pushTarget(RenderTarget* target) {
    if (!target) return;
    flush();
    stack_.push_back(target);
    bindTop();
}

void GlesRenderer::popTarget() {
    if (stack_.size() <= 1) {
        logError("Renderer: popTarget without a pushed target");
        return;
    }
    // Flushed while the target is still on top: flush takes the scissor box and the stale mark
    // from the top of the stack.
    flush();
    RenderTarget* done = stack_.back();
    stack_.pop_back();
    // The screen is read back only when frame is asked for it, which spares a slow copy per frame.
    if (done != &screen_) readBack(*done);
    bindTop();
}

void GlesRenderer::clear(Color4F c) {
    if (!ready_) return;
    flush();
    // Turns a straight-alpha colour into premultiplied bytes, blue first. Red 1, green 0.5, blue 0
    // at alpha 0.5 gives a = 128, red 128 and green 64, which are then divided by 255.
    auto byte = [](float v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    const unsigned a = byte(c.a);
    // glClear obeys the colour mask, so all channels are opened for it and the caller's mask is
    // put back below.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(mul255(byte(c.b), a) / 255.0f, mul255(byte(c.g), a) / 255.0f, mul255(byte(c.r), a) / 255.0f,
                 a / 255.0f);
    // A clear takes all of the target, margins too, or the clip box's part of it.
    if (boxOn_) {
        const PixelBox c = top().pointsBox(box_);
        if (c.x0 < c.x1 && c.y0 < c.y1) {
            glEnable(GL_SCISSOR_TEST);
            scissorOn_ = true;
            glScissor(c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0);
            glClear(GL_COLOR_BUFFER_BIT);
            applyScissor();  // the drawing clip again
        }
    } else {
        if (scissorOn_) glDisable(GL_SCISSOR_TEST);
        glClear(GL_COLOR_BUFFER_BIT);
        if (scissorOn_) glEnable(GL_SCISSOR_TEST);
    }
    glColorMask(writeB_, writeG_, writeR_, writeA_);
    if (stack_.back() == &screen_) screenStale_ = true;
}

void GlesRenderer::setColorMask(bool r, bool g, bool b, bool a) {
    if (r == writeR_ && g == writeG_ && b == writeB_ && a == writeA_) return;
    flush();
    writeR_ = r, writeG_ = g, writeB_ = b, writeA_ = a;
    // Stored blue first: the red and blue switches trade places.
    if (ready_) glColorMask(b, g, r, a);
}

// Brings the screen's pixels to memory only when they are marked stale by a draw or a clear.
// bindTop then returns GL to the target on top, as readBack left the screen bound.
const RenderTarget& GlesRenderer::frame() {
    if (ready_ && screenStale_) {
        flush();
        readBack(screen_);
        bindTop();
        screenStale_ = false;
    }
    return screen_;
}

// 0 when the screen has no GPU copy yet or its context was lost; FramePresenter then returns
// false.
unsigned GlesRenderer::frameTexture() const {
    auto it = targets_.find(&screen_);
    return it == targets_.end() ? 0 : it->second.texture;
}

size_t GlesRenderer::glObjectCount() const {
    return textures_.size() + 2 * targets_.size() + (program_ ? 1 : 0) + (buffer_ ? 1 : 0);
}

bool GlesRenderer::saveFrame(const std::string& pngPath) {
    const RenderTarget& f = frame();
    std::string error;
    if (!writePng(pngPath, f.pixels(), f.width(), f.height(), f.strideBytes(), error)) {
        logError("Screenshot %s not written: %s", pngPath.c_str(), error.c_str());
        return false;
    }
    return true;
}

// Finds the GL texture for a picture and uploads it if needed; false means that the draw must be
// dropped. It may flush and rebind, so it has to be called before useState.
bool GlesRenderer::sampling(const Texture& tex, Sampling& out) {
    out.width = tex.storedWidth();
    out.height = tex.storedHeight();
    if (out.width > maxTextureSize_ || out.height > maxTextureSize_) {
        if (tooLargeLogged_.insert(tex.serial()).second)
            logError("Renderer: the picture %s (%dx%d) is larger than this GPU's %d pixels; it is not drawn",
                     tex.name().empty() ? "(unnamed)" : tex.name().c_str(), out.width, out.height, maxTextureSize_);
        return false;
    }
    // A format without alpha bits has no meaningful alpha in memory; the shader's u_opaque lifts
    // it to 1.
    out.opaque = PIXMAN_FORMAT_A(pixman_image_get_format(tex.storedImage())) == 0;
    if (tex.isWrapping()) {
        // A render texture drawn here: its framebuffer's texture, current unless the
        // processor wrote its pixels since.
        for (auto& [target, g] : targets_) {
            if (g.image != tex.storedImage()) continue;
            auto* t = const_cast<RenderTarget*>(target);
            if (t == stack_.back()) return false;  // never read while being written
            const GpuTarget& synced = gpuTarget(*t);
            out.id = synced.texture;
            return true;
        }
    }
    // Keyed by serial, not by address: a new texture at an old address would otherwise show the
    // old picture.
    GpuTexture& g = textures_[tex.serial()];
    const bool fresh = g.id == 0;
    // Pixels of someone else's that were not drawn here may change: taken up once a frame.
    if (fresh || (tex.isWrapping() && g.lastFrame != frames_)) {
        flush();
        if (fresh) g.id = newTexture();
        glBindTexture(GL_TEXTURE_2D, g.id);
        uploadPixels(tex.storedImage(), out.width, out.height);
        g.width = out.width;
        g.height = out.height;
        batchOpen_ = false;
    }
    // Stamps the picture for evictUnused and, for wrapped pixels, as taken up in this frame.
    g.lastFrame = frames_;
    out.id = g.id;
    return true;
}

// Makes sure that the open batch suits what comes next and has room for six vertices, the most
// that a caller adds per call; otherwise sends it and opens a new one. Plain colour may join a
// textured batch, since mode 2 reads no texture. The limit of 12288 vertices holds 2048 quads.
void GlesRenderer::useState(const Sampling* tex, BlendFunc blend) {
    const bool sameTexture = !tex || (batchHasTexture_ && batchTex_.id == tex->id);
    if (batchOpen_ && sameTexture && batchBlend_ == blend && vertices_.size() + 6 <= kBatchVertices) return;
    if (batchOpen_ && !tex && !batchHasTexture_ && batchBlend_ == blend && vertices_.size() + 6 <= kBatchVertices)
        return;
    flush();
    batchOpen_ = true;
    batchBlend_ = blend;
    glBlendFunc(blend.src, blend.dst);
    batchHasTexture_ = tex != nullptr;
    if (tex) {
        batchTex_ = *tex;
        glBindTexture(GL_TEXTURE_2D, tex->id);
        glUniform2f(uTexSize_, static_cast<float>(tex->width), static_cast<float>(tex->height));
        glUniform1f(uOpaque_, tex->opaque ? 1.0f : 0.0f);
    }
}

// Draws the waiting vertices into the bound framebuffer and empties the list. The batch stays
// open, so further quads with the same state need no new setup. When not ready the vertices are
// dropped.
void GlesRenderer::flush() {
    if (vertices_.empty()) return;
    if (ready_) {
        // Draws may come outside a frame (a render texture filled at set-up) and after
        // the host or the presenter had the context: the state is set every time.
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        scissorOn_ = !scissorWanted();  // set again below, box and all
        applyScissor();
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_DITHER);
        glUseProgram(program_);
        glBindBuffer(GL_ARRAY_BUFFER, buffer_);
        const GLsizei stride = sizeof(Vertex);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, cx0)));
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, r)));
        glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, mode)));
        for (GLuint i = 0; i < 5; ++i) glEnableVertexAttribArray(i);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
        if (stack_.back() == &screen_) screenStale_ = true;
    }
    vertices_.clear();
}

// m takes target pixels to texels and is evaluated at the corners; GL interpolates between them,
// which suits a linear map. With a scale of 1 and m[4] = -10, the centre of pixel 10 gets u = 0.5,
// which floor turns into texel 0.
void GlesRenderer::emitRect(float x0, float y0, float x1, float y1, const double m[6], const float clip[4],
                            const float color[4], float mode) {
    auto put = [&](float x, float y) {
        Vertex v;
        v.x = x, v.y = y;
        v.u = static_cast<float>(m[0] * x + m[2] * y + m[4]);
        v.v = static_cast<float>(m[1] * x + m[3] * y + m[5]);
        v.cx0 = clip[0], v.cy0 = clip[1], v.cx1 = clip[2], v.cy1 = clip[3];
        v.r = color[0], v.g = color[1], v.b = color[2], v.a = color[3];
        v.mode = mode;
        vertices_.push_back(v);
    };
    put(x0, y0), put(x1, y0), put(x1, y1);
    put(x0, y0), put(x1, y1), put(x0, y1);
}

void GlesRenderer::emitTriangle(const double pos[6], const double uv[6], const float clip[4], const float color[4],
                                float mode) {
    for (int k = 0; k < 3; ++k) {
        Vertex v;
        v.x = static_cast<float>(pos[2 * k]), v.y = static_cast<float>(pos[2 * k + 1]);
        v.u = static_cast<float>(uv[2 * k]), v.v = static_cast<float>(uv[2 * k + 1]);
        v.cx0 = clip[0], v.cy0 = clip[1], v.cx1 = clip[2], v.cy1 = clip[3];
        v.r = color[0], v.g = color[1], v.b = color[2], v.a = color[3];
        v.mode = mode;
        vertices_.push_back(v);
    }
}

// Works out the quad's pixels and the map from target pixels to texels, then emits either a
// pixel-aligned box or the true corners. The checks for quads that show nothing come before
// sampling, so those cost no upload.
void GlesRenderer::drawQuad(const Quad& q) {
    if (!ready_) return;
    // A render texture's drawing kept for later is made before its pixels are read.
    if (q.texture && q.texture->isWrapping()) q.texture->settle();
    const double W = q.size.width, H = q.size.height;
    // Written as a negated test so that NaN sizes are turned away too; the determinant below is
    // tested likewise.
    if (!(W > 0) || !(H > 0)) return;
    RenderTarget& t = top();
    const Xf toPix = mul(of(t.pointsToPixels()), of(q.transform));
    const double det = toPix.a * toPix.d - toPix.b * toPix.c;
    if (!(std::fabs(det) > 1e-12)) return;

    double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
    double corners[4][2];
    int k = 0;
    for (auto [u, v] : {std::pair{0.0, 0.0}, {W, 0.0}, {W, H}, {0.0, H}}) {
        const double x = toPix.a * u + toPix.c * v + toPix.tx, y = toPix.b * u + toPix.d * v + toPix.ty;
        corners[k][0] = x, corners[k][1] = y, ++k;
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    // Clipped while still floating point: a node may be parked millions of points away.
    const int x0 = pixels::floorWithin(minX + 1e-3, 0, t.width());
    // The 1e-3 keeps rounding noise from adding a row or column: a right edge at 20.0004 ends at
    // 20, not 21.
    const int y0 = pixels::floorWithin(minY + 1e-3, 0, t.height());
    const int x1 = pixels::ceilWithin(maxX - 1e-3, 0, t.width());
    const int y1 = pixels::ceilWithin(maxY - 1e-3, 0, t.height());
    if (x0 >= x1 || y0 >= y1) return;

    const bool allChannels = writeR_ && writeG_ && writeB_ && writeA_;
    const BlendFunc blend = drawnPair(q.blend);
    if (blend == BlendFunc{gl::ZERO, gl::ONE} && allChannels) return;
    // The three common pairs over all channels fill the quad's pixel bounds (what lies
    // outside the picture there is transparent); any other pair or a colour mask blends
    // only the pixels whose centres the quad covers.
    const bool bounds = allChannels && commonPair(blend);
    // Other pairs must go on: with SRC_ALPHA as the target's factor, for one, a source of zero
    // alpha wipes the target.
    if (bounds && q.opacity == 0) return;
    float color[4];
    tintOf(q.color, q.opacity, color);
    const float noClip[4] = {0, 0, 0, 0};
    const double none[6] = {0, 0, 0, 0, 0, 0};

    // Emits the quad as the triangles 0-1-2 and 0-2-3. It reads corners at the time of the call,
    // so the plain-colour branch can overwrite them first.
    auto emitCorners = [&](const double m[6], const float clip[4], float mode) {
        const double pos[6] = {corners[0][0], corners[0][1], corners[1][0], corners[1][1], corners[2][0], corners[2][1]};
        const double pos2[6] = {corners[0][0], corners[0][1], corners[2][0], corners[2][1], corners[3][0], corners[3][1]};
        auto uvOf = [&](const double p[6], double uv[6]) {
            for (int i = 0; i < 3; ++i) {
                uv[2 * i] = m[0] * p[2 * i] + m[2] * p[2 * i + 1] + m[4];
                uv[2 * i + 1] = m[1] * p[2 * i] + m[3] * p[2 * i + 1] + m[5];
            }
        };
        double uv[6], uv2[6];
        uvOf(pos, uv);
        uvOf(pos2, uv2);
        emitTriangle(pos, uv, clip, color, mode);
        emitTriangle(pos2, uv2, clip, color, mode);
    };

    if (!q.texture) {
        useState(nullptr, blend);
        if (std::fabs(toPix.b) < 1e-9 && std::fabs(toPix.c) < 1e-9) {
            // Pixels whose centres the rectangle covers, settled here as the software
            // renderer settles them.
            const int rx0 = pixels::ceilWithin(minX - 0.5, 0, t.width());
            // A pixel counts when its centre is covered: 10.3 to 20.7 gives ceil(9.8) = 10 and
            // ceil(20.2) = 21, so pixels 10 to 20. A centre on the left edge is in, one on the
            // right edge is out.
            const int rx1 = pixels::ceilWithin(maxX - 0.5, 0, t.width());
            const int ry0 = pixels::ceilWithin(minY - 0.5, 0, t.height());
            const int ry1 = pixels::ceilWithin(maxY - 0.5, 0, t.height());
            if (rx0 >= rx1 || ry0 >= ry1) return;
            emitRect(float(rx0), float(ry0), float(rx1), float(ry1), none, noClip, color, 2);
        } else {
            // The software renderer finds these pixels through a 16.16 fixed-point
            // mapping onto the unit square, whose rounding moves the long edges of a large
            // quad by a fraction of a pixel: the same rounded mapping settles them here.
            const Xf inv = inverse(toPix);
            // Takes the quad to the unit square with y turned over: (0, 0) goes to (0, 1) and (W,
            // H) to (1, 0).
            const Xf toUnit = mul(Xf{1 / W, 0, 0, -1 / H, 0, 1}, inv);
            auto fixed = [](double v) { return std::trunc(v * 65536.0) / 65536.0; };
            const Xf unitFixed{fixed(toUnit.a), fixed(toUnit.b), fixed(toUnit.c), fixed(toUnit.d), fixed(toUnit.tx),
                               fixed(toUnit.ty)};
            const Xf fromUnit = inverse(unitFixed);
            k = 0;
            for (auto [u, v] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}}) {
                corners[k][0] = fromUnit.a * u + fromUnit.c * v + fromUnit.tx;
                corners[k][1] = fromUnit.b * u + fromUnit.d * v + fromUnit.ty;
                ++k;
            }
            emitCorners(none, noClip, 2);
        }
        return;
    }

    const Texture& tex = *q.texture;
    const Rect& s = q.source;
    // The two y flips cancel out: a sprite flipped because its texture has rows from the bottom is
    // drawn unflipped.
    const bool fx = q.flipX, fy = q.flipY != tex.rowsFromBottom();
    Xf local;
    double ownW, ownH;
    if (!q.sourceRotated) {
        const double kx = s.size.width / W, ky = s.size.height / H;
        // From the quad's points, y up, to the picture's pixels, y down. With a source at y = 10
        // and both heights 50, the quad's y = 0 reads row edge 60 and y = 50 reads 10; a flip
        // swaps the ends.
        local = {fx ? -kx : kx, 0, 0, fy ? ky : -ky, s.origin.x + (fx ? s.size.width : 0.0),
                 s.origin.y + (fy ? 0.0 : s.size.height)};
        ownW = s.size.width, ownH = s.size.height;
    } else {
        // Stored turned 90° clockwise: the quad's height runs along the texture's x.
        const double kv = s.size.height / H, ku = s.size.width / W;
        local = {0, fx ? -ku : ku, fy ? -kv : kv, 0, s.origin.x + (fy ? s.size.height : 0.0),
                 s.origin.y + (fx ? s.size.width : 0.0)};
        // The source size is given unturned, so its sides trade places in the stored picture.
        ownW = s.size.height, ownH = s.size.width;
    }
    const Vec2 sc = tex.storageScale();
    // Both ends are rounded on their own, so frames that touch in the picture also touch in stored
    // pixels. Origin 10 and width 25 at scale 0.5 give 5 and 18.
    const int vx0 = static_cast<int>(std::lround(s.origin.x * sc.x));
    const int vy0 = static_cast<int>(std::lround(s.origin.y * sc.y));
    const int vx1 = static_cast<int>(std::lround((s.origin.x + ownW) * sc.x));
    const int vy1 = static_cast<int>(std::lround((s.origin.y + ownH) * sc.y));
    // The view, clipped to the stored pixels.
    const int sw = tex.storedWidth(), sh = tex.storedHeight();
    const int cx = std::clamp(vx0, 0, sw), cy = std::clamp(vy0, 0, sh);
    const int cw = std::clamp(vx1 - vx0, 0, sw - cx), ch = std::clamp(vy1 - vy0, 0, sh - cy);
    if (cw == 0 || ch == 0) return;
    // The shader treats texels outside this rectangle as transparent, so filtering at a frame's
    // edge takes in nothing from its neighbours in an atlas.
    const float clip[4] = {float(cx), float(cy), float(cx + cw), float(cy + ch)};

    // Target pixels to stored texels.
    Xf m = mul(Xf{sc.x, 0, 0, sc.y, 0, 0}, mul(local, inverse(toPix)));
    // A linear error of 2e-5 per pixel adds up to 0.02 texels over 1000 pixels, little enough to
    // treat the map as a plain copy.
    constexpr double kLinearEps = 2e-5, kShiftEps = 2e-3;
    const bool identity = std::fabs(m.a - 1) < kLinearEps && std::fabs(m.d - 1) < kLinearEps &&
                          std::fabs(m.b) < kLinearEps && std::fabs(m.c) < kLinearEps;
    // Copies, flips and quarter turns that land pixel on pixel are sampled exactly.
    float mode = 0;
    const double mtx = m.tx - vx0, mty = m.ty - vy0;  // relative to the view, as the software renderer snaps
    if (identity && nearInt(mtx, kShiftEps) && nearInt(mty, kShiftEps)) {
        // An offset of -99.9995 becomes -100, so samples fall on texel centres and mode 1 copies
        // without blending.
        m = {1, 0, 0, 1, std::round(mtx) + vx0, std::round(mty) + vy0};
        mode = 1;
    } else {
        const bool permutation = (isUnit(m.a, kLinearEps) && isUnit(m.d, kLinearEps) && std::fabs(m.b) < kLinearEps &&
                                  std::fabs(m.c) < kLinearEps) ||
                                 (isUnit(m.b, kLinearEps) && isUnit(m.c, kLinearEps) && std::fabs(m.a) < kLinearEps &&
                                  std::fabs(m.d) < kLinearEps);
        // The texel that pixel 0 falls on, relative to the view. Mirrored in x with mtx = 100:
        // -0.5 + 100 - 0.5 = 99, the last of 100 texels.
        const double ex = m.a * 0.5 + m.c * 0.5 + mtx - 0.5, ey = m.b * 0.5 + m.d * 0.5 + mty - 0.5;
        if (permutation && nearInt(ex, kShiftEps) && nearInt(ey, kShiftEps)) {
            Xf sn{std::round(m.a), std::round(m.b), std::round(m.c), std::round(m.d), 0, 0};
            // Solves the same formula for the offset with the rounded values: 99 + 0.5 + 0.5 =
            // 100, to which the view's origin is added.
            sn.tx = std::round(ex) + 0.5 - (sn.a * 0.5 + sn.c * 0.5) + vx0;
            sn.ty = std::round(ey) + 0.5 - (sn.b * 0.5 + sn.d * 0.5) + vy0;
            m = sn;
            mode = 1;
        }
    }
    Sampling smp;
    if (!sampling(tex, smp)) return;
    useState(&smp, blend);
    const double map[6] = {m.a, m.b, m.c, m.d, m.tx, m.ty};
    if (bounds)
        emitRect(float(x0), float(y0), float(x1), float(y1), map, clip, color, mode);
    else
        emitCorners(map, clip, mode);
}

void GlesRenderer::drawQuads(const Quad* quads, size_t count) {
    if (!quads) return;
    // Quads of one picture and one pair go to the GPU together in any case.
    for (size_t i = 0; i < count; ++i) drawQuad(quads[i]);
}

// Draws a mesh whose triangles share one texture, blend and colour but may differ in opacity. Each
// triangle gets its own map to texels; two in a row that form an upright rectangle are emitted as
// one pixel-aligned box, the rest as triangles.
void GlesRenderer::drawTriangles(const TriangleMesh& mesh) {
    if (!ready_ || !mesh.texture || !mesh.vertices || mesh.triangleCount == 0) return;
    if (mesh.texture->isWrapping()) mesh.texture->settle();
    RenderTarget& t = top();
    const BlendFunc blend = drawnPair(mesh.blend);
    const bool allChannels = writeR_ && writeG_ && writeB_ && writeA_;
    if (blend == BlendFunc{gl::ZERO, gl::ONE} && allChannels) return;
    const bool known = allChannels && commonPair(blend);
    if (known && mesh.opacity == 0) return;
    const Texture& tex = *mesh.texture;
    Sampling smp;
    if (!sampling(tex, smp)) return;
    const float clip[4] = {0, 0, float(tex.storedWidth()), float(tex.storedHeight())};
    const AffineTransform& P = t.pointsToPixels();
    const double ssx = tex.storageScale().x, ssy = tex.storageScale().y;

    struct Piece {
        double pos[6], src[6];
        double map[6];  // target pixels -> texels
        bool ok = false, unit = false;
        uint8_t alpha = 0;
    };
    auto pieceAt = [&](size_t i, Piece& p) {
        p.alpha = mesh.triangleOpacity ? mul255(mesh.opacity, mesh.triangleOpacity[i]) : mesh.opacity;
        for (int k = 0; k < 3; ++k) {
            const MeshVertex& v = mesh.vertices[i * 3 + k];
            p.pos[2 * k] = double(P.a) * v.position.x + double(P.c) * v.position.y + P.tx;
            p.pos[2 * k + 1] = double(P.b) * v.position.x + double(P.d) * v.position.y + P.ty;
            p.src[2 * k] = v.source.x * ssx;
            p.src[2 * k + 1] = v.source.y * ssy;
        }
        const double* q = p.pos;
        const double ux = q[2] - q[0], uy = q[3] - q[1], vx = q[4] - q[0], vy = q[5] - q[1];
        const double d = ux * vy - vx * uy;
        // d is twice the signed area; a triangle with next to no area has no usable map and is
        // skipped.
        p.ok = std::fabs(d) > 1e-9;
        if (!p.ok) return;
        const double* s = p.src;
        const double sux = s[2] - s[0], suy = s[3] - s[1], svx = s[4] - s[0], svy = s[5] - s[1];
        const double i00 = vy / d, i01 = -vx / d, i10 = -uy / d, i11 = ux / d;
        double* m = p.map;
        // The source edges times the inverse of the position edges. Pixels (0,0), (10,0), (0,10)
        // showing texels (0,0), (5,0), (0,5) give d = 100, i00 = i11 = 0.1 and m[0] = m[3] = 0.5.
        m[0] = sux * i00 + svx * i10, m[2] = sux * i01 + svx * i11;
        m[1] = suy * i00 + svy * i10, m[3] = suy * i01 + svy * i11;
        m[4] = s[0] - (m[0] * q[0] + m[2] * q[1]), m[5] = s[1] - (m[1] * q[0] + m[3] * q[1]);
        // A pure shift is snapped to whole texels and copied, as the software renderer
        // does for pieces at rest.
        p.unit = std::fabs(m[0] - 1) < 1e-6 && std::fabs(m[3] - 1) < 1e-6 && std::fabs(m[1]) < 1e-6 &&
                 std::fabs(m[2]) < 1e-6;
        if (p.unit) m[0] = 1, m[1] = 0, m[2] = 0, m[3] = 1, m[4] = std::round(m[4]), m[5] = std::round(m[5]);
    };
    // Offsets get a wider tolerance than the linear part, since the two halves are solved from
    // different corners and round differently.
    auto sameMap = [](const Piece& a, const Piece& b) {
        for (int k = 0; k < 4; ++k)
            if (std::fabs(a.map[k] - b.map[k]) > 1e-6) return false;
        return std::fabs(a.map[4] - b.map[4]) < 1e-3 && std::fabs(a.map[5] - b.map[5]) < 1e-3;
    };
    // Two halves of an upright rectangle: the pixels whose centres it covers, settled
    // here exactly as the software renderer settles them. Any other triangle goes to the
    // rasteriser, whose rule for a centre on an edge is the software renderer's (first
    // row and column in, last out).
    auto uprightBox = [](const Piece& a, const Piece& b, double box[4]) {
        // Only the map of a is looked at because sameMap has matched the map of b before this is
        // called.
        if (std::fabs(a.map[1]) > 1e-9 || std::fabs(a.map[2]) > 1e-9) return false;
        double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30, area = 0;
        for (const Piece* p : {&a, &b}) {
            const double* q = p->pos;
            area += std::fabs((q[2] - q[0]) * (q[5] - q[1]) - (q[4] - q[0]) * (q[3] - q[1])) / 2;
            for (int k = 0; k < 3; ++k)
                x0 = std::min(x0, q[2 * k]), x1 = std::max(x1, q[2 * k]), y0 = std::min(y0, q[2 * k + 1]),
                y1 = std::max(y1, q[2 * k + 1]);
        }
        // The halves fill their common box only if their areas add up to it: 100 + 100 for a box
        // of 20 x 10. A slanted parallelogram has a larger box and fails.
        const double boxArea = (x1 - x0) * (y1 - y0);
        if (!(std::fabs(area - boxArea) <= 1e-3 * boxArea + 0.25)) return false;
        box[0] = x0, box[1] = y0, box[2] = x1, box[3] = y1;
        return true;
    };
    Piece cur, next;
    bool haveNext = false;
    for (size_t i = 0; i < mesh.triangleCount; ++i) {
        if (haveNext) cur = next, haveNext = false;
        else pieceAt(i, cur);
        if (!cur.ok || (known && cur.alpha == 0)) continue;
        float color[4];
        tintOf(mesh.color, cur.alpha, color);
        const float mode = cur.unit || !mesh.smooth ? 1.0f : 0.0f;
        // Asked per triangle, not once per mesh, so a long mesh is split before the batch passes
        // its limit.
        useState(&smp, blend);
        if (i + 1 < mesh.triangleCount) {
            pieceAt(i + 1, next);
            haveNext = true;
            double box[4];
            if (next.ok && next.alpha == cur.alpha && sameMap(cur, next) && uprightBox(cur, next, box)) {
                const int rx0 = pixels::ceilWithin(box[0] - 0.5, 0, t.width());
                const int rx1 = pixels::ceilWithin(box[2] - 0.5, 0, t.width());
                const int ry0 = pixels::ceilWithin(box[1] - 0.5, 0, t.height());
                const int ry1 = pixels::ceilWithin(box[3] - 0.5, 0, t.height());
                if (rx0 < rx1 && ry0 < ry1)
                    emitRect(float(rx0), float(ry0), float(rx1), float(ry1), cur.map, clip, color, mode);
                // Both halves are done, so the look-ahead is dropped and the extra step skips the
                // second one.
                haveNext = false;
                ++i;
                continue;
            }
        }
        // Texel coordinates come from the map and not from src, since a map snapped to whole
        // texels differs from it by up to half a texel.
        double pos[6], uv[6];
        for (int k = 0; k < 3; ++k) {
            const double x = cur.pos[2 * k], y = cur.pos[2 * k + 1];
            uv[2 * k] = cur.map[0] * x + cur.map[2] * y + cur.map[4];
            uv[2 * k + 1] = cur.map[1] * x + cur.map[3] * y + cur.map[5];
            pos[2 * k] = x;
            pos[2 * k + 1] = y;
        }
        emitTriangle(pos, uv, clip, color, mode);
    }
}

}  // namespace tw
