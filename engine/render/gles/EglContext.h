#pragma once
// An OpenGL ES 2 context of our own, for hosts that have no window system to ask for one
// (the headless driver, the desktop window, tests): Mesa's surfaceless EGL platform,
// drawing into framebuffer objects; with a pbuffer it also stands in for a host's
// window surface (framebuffer 0).
#include <memory>
#include <string>

namespace tw {

class EglContext {
public:
    // Owned by the caller; current on this thread on return. A pbuffer of w x h pixels
    // (0 x 0: none) is framebuffer 0. Null, with `why` filled in, where EGL, the
    // surfaceless platform or an ES 2 context cannot be had.
    static std::unique_ptr<EglContext> create(std::string& why, int pbufferWidth = 0, int pbufferHeight = 0);
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    bool makeCurrent();
    // The driver's GL_RENDERER string; software rasterisers (llvmpipe, softpipe) say so.
    const std::string& rendererName() const { return renderer_; }
    bool isSoftwareRasteriser() const;
    void* context() const { return context_; }

private:
    EglContext() = default;
    void* display_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
    std::string renderer_;
};

}  // namespace tw
