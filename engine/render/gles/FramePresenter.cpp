/*
 * Copies a finished frame to the host's framebuffer by drawing one textured quad with a small GL
 * program. present takes the GPU renderer's frame texture as it is, or uploads the software
 * renderer's pixels, whole or just the changed boxes, into a texture kept between calls. ready
 * comes before any drawing: it notices a changed context, forgets the old object names and builds
 * the program and the corner buffer. GL state that other drawing in the same context may have left
 * behind is set again before the quad is drawn.
 */
#include "engine/render/gles/FramePresenter.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/PixmanRenderer.h"
#include "engine/render/gles/GlProgram.h"
#include "engine/render/gles/GlesRenderer.h"

namespace tw {
namespace {

const char* const kVertexShader = R"(
attribute vec2 a_pos;
varying vec2 v_uv;
void main() {
    gl_Position = vec4(a_pos, 0.0, 1.0);
    // The frame's top row is its first; a surface's first row is its bottom one.
    v_uv = vec2(a_pos.x + 1.0, 1.0 - a_pos.y) * 0.5;
}
)";

// The frame is kept blue first (the software renderer's order) and is opaque.
const char* const kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_tex;
varying vec2 v_uv;
void main() {
    gl_FragColor = vec4(texture2D(u_tex, v_uv).bgr, 1.0);
}
)";

const char* const kAttributes[] = {"a_pos"};

}  // namespace

FramePresenter::~FramePresenter() {
    // GL names mean something only in the context that made them: deleting them with another one
    // current could take away that context's objects.
    if (!context_ || gles::currentContext() != context_) return;
    if (program_) glDeleteProgram(program_);
    if (buffer_) glDeleteBuffers(1, &buffer_);
    if (texture_) glDeleteTextures(1, &texture_);
}

size_t FramePresenter::glObjectCount() const { return (program_ ? 1 : 0) + (buffer_ ? 1 : 0) + (texture_ ? 1 : 0); }

bool FramePresenter::ready() {
    void* now = gles::currentContext();
    if (now != context_) {
        // Zero sizes make present allocate the texture and send the whole frame, whatever the
        // changed boxes say, since a new context holds no earlier pixels.
        program_ = buffer_ = texture_ = 0;
        textureW_ = textureH_ = 0;
        context_ = now;
    }
    if (!now) {
        if (!warned_) logError("Screen: no OpenGL ES context is current; the frame cannot be shown");
        warned_ = true;
        return false;
    }
    if (program_) return true;
    // A failed build leaves program_ at 0, so the next call tries again.
    program_ = gles::buildProgram(kVertexShader, kFragmentShader, kAttributes, 1, "frame");
    if (!program_) return false;
    uTex_ = glGetUniformLocation(program_, "u_tex");
    // Two triangles over the whole of clip space, as x, y pairs. The vertex shader derives the
    // texture coordinates from them: (-1, -1) reads v = 1, the frame's last row.
    const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    return true;
}

bool FramePresenter::present(Renderer& renderer, unsigned framebuffer, int width, int height,
                             const std::vector<PixelBox>* changed) {
    if (width <= 0 || height <= 0 || !ready()) return false;
    GLuint frameTexture = 0;
    if (auto* gles = dynamic_cast<GlesRenderer*>(&renderer)) {
        frameTexture = gles->frameTexture();
    } else if (auto* soft = dynamic_cast<PixmanRenderer*>(&renderer)) {
        const RenderTarget& f = soft->frame();
        if (!texture_) {
            glGenTextures(1, &texture_);
            glBindTexture(GL_TEXTURE_2D, texture_);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        glBindTexture(GL_TEXTURE_2D, texture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        const auto* bits = reinterpret_cast<const uint8_t*>(f.pixels());
        bool whole = !changed;
        // New storage has no defined content, so after a size change the changed boxes alone would
        // not do.
        if (f.width() != textureW_ || f.height() != textureH_) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, f.width(), f.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            textureW_ = f.width(), textureH_ = f.height();
            whole = true;
        }
        if (whole) {
            // GL ES 2 cannot be told of a longer stride, so padded rows go up one by one.
            if (f.strideBytes() == f.width() * 4) {
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, f.width(), f.height(), GL_RGBA, GL_UNSIGNED_BYTE, bits);
            } else {
                for (int y = 0; y < f.height(); ++y)
                    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, f.width(), 1, GL_RGBA, GL_UNSIGNED_BYTE,
                                    bits + static_cast<size_t>(y) * f.strideBytes());
            }
        } else {
            for (const PixelBox& b : *changed) {
                // Boxes are cut to the frame first: x from -5 to 20 becomes 0 to 20, and a box
                // wholly outside has no width or height left and is skipped.
                const int x0 = std::clamp(b.x0, 0, f.width()), x1 = std::clamp(b.x1, 0, f.width());
                const int y0 = std::clamp(b.y0, 0, f.height()), y1 = std::clamp(b.y1, 0, f.height());
                if (x0 >= x1 || y0 >= y1) continue;
                const int w = x1 - x0, h = y1 - y0;
                const uint8_t* from = bits + static_cast<size_t>(y0) * f.strideBytes() + size_t(x0) * 4;
                // Full-width rows without padding already lie one after the other and need no
                // packing.
                if (w == f.width() && f.strideBytes() == w * 4) {
                    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, from);
                    continue;
                }
                packed_.resize(size_t(w) * h);
                for (int y = 0; y < h; ++y)
                    std::memcpy(&packed_[size_t(y) * w], from + static_cast<size_t>(y) * f.strideBytes(), size_t(w) * 4);
                glTexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, packed_.data());
            }
        }
        frameTexture = texture_;
    }
    if (!frameTexture) return false;

    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(program_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, frameTexture);
    // A frame the size of the surface is copied texel for texel; any other is scaled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glUniform1i(uTex_, 0);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    // The sprite renderer leaves locations 0 to 4 enabled. This quad feeds only location 0, and an
    // array left enabled with old pointers could be read past its end.
    for (GLuint i = 1; i < 5; ++i) glDisableVertexAttribArray(i);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    // The renderer's texture is read texel by texel again next frame.
    if (frameTexture != texture_) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    return true;
}

}  // namespace tw
