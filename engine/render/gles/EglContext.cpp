/*
 * Creates an OpenGL ES 2 context on EGL's surfaceless platform, optionally with a pbuffer, and
 * makes it current on the calling thread. create() goes from display to configuration, context,
 * surface and makeCurrent, and at the first failure fills in `why` and returns null. The handles
 * are held as void pointers where null means absent, and the destructor relies on that to release
 * just what was made.
 */
#include "engine/render/gles/EglContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

namespace tw {

std::unique_ptr<EglContext> EglContext::create(std::string& why, int pbufferWidth, int pbufferHeight) {
    // Looked up at run time, as an EGL extension function need not be exported by the library.
    auto getDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getDisplay) {
        why = "EGL has no eglGetPlatformDisplayEXT";
        return nullptr;
    }
    EGLDisplay display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        why = "EGL's surfaceless platform is not available";
        return nullptr;
    }
    // From here on an early return runs the destructor, which cleans up a half-built context; it
    // needs display_ set to do so.
    std::unique_ptr<EglContext> c(new EglContext());
    c->display_ = display;
    // The surface type is given even when it is 0, because EGL's default asks for window support,
    // which a surfaceless display has no use for.
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                    pbufferWidth > 0 ? EGL_PBUFFER_BIT : 0,
                                    EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_ES2_BIT,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_ALPHA_SIZE,
                                    8,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) {
        why = "EGL offers no 8-bit RGBA configuration for OpenGL ES 2";
        return nullptr;
    }
    // eglCreateContext makes a context for the API bound at that moment, so this comes first.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        why = "EGL cannot bind the OpenGL ES API";
        return nullptr;
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    c->context_ = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (c->context_ == EGL_NO_CONTEXT) {
        c->context_ = nullptr;
        why = "EGL cannot make an OpenGL ES 2 context";
        return nullptr;
    }
    if (pbufferWidth > 0 && pbufferHeight > 0) {
        const EGLint surfaceAttribs[] = {EGL_WIDTH, pbufferWidth, EGL_HEIGHT, pbufferHeight, EGL_NONE};
        c->surface_ = eglCreatePbufferSurface(display, config, surfaceAttribs);
        if (c->surface_ == EGL_NO_SURFACE) {
            c->surface_ = nullptr;
            why = "EGL cannot make a pbuffer surface";
            return nullptr;
        }
    }
    if (!c->makeCurrent()) {
        why = "EGL cannot make the context current";
        return nullptr;
    }
    // glGetString needs a current context. Where it gives null the name stays empty, and
    // isSoftwareRasteriser() then answers false.
    if (const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) c->renderer_ = name;
    return c;
}

EglContext::~EglContext() {
    if (!display_) return;
    // EGL puts off destroying a context that is still current, so it is released from this thread
    // first. Another context that is current is left alone.
    if (eglGetCurrentContext() == context_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_) eglDestroySurface(display_, surface_);
    if (context_) eglDestroyContext(display_, context_);
    // The display is shared by every context of the process and stays initialised.
}

bool EglContext::makeCurrent() {
    // Without a pbuffer the context is bound with no surface; drawing then has to go into
    // framebuffer objects.
    EGLSurface s = surface_ ? static_cast<EGLSurface>(surface_) : EGL_NO_SURFACE;
    return eglMakeCurrent(display_, s, s, context_) == EGL_TRUE;
}

bool EglContext::isSoftwareRasteriser() const {
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "SwiftShader"})
        if (renderer_.find(soft) != std::string::npos) return true;
    return false;
}

}  // namespace tw
