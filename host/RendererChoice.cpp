/*
 * Turns a renderer name from the command line into a renderer, and lets a host reach the last
 * frame whichever of the two kinds drew it. A build without GLES accepts the same three names:
 * auto then gives pixman, and gles fails with a reason.
 */
#include "host/RendererChoice.h"

#include <filesystem>

#include "engine/base/Log.h"
#include "engine/render/PixmanRenderer.h"
#if TW_HAVE_GLES
#include "engine/render/gles/EglContext.h"
#include "engine/render/gles/GlesRenderer.h"
#endif

namespace tw {
namespace {

#if TW_HAVE_GLES
// A GPU shows itself as a DRM render node; without one, EGL would only offer a software
// rasteriser, slower than pixman at this work.
bool renderNodePresent() {
    // With the error code, a missing or unreadable folder gives an empty range, so the answer is
    // false and nothing is thrown.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
}
#endif

}  // namespace

bool isRendererKind(const std::string& kind) { return kind == "auto" || kind == "software" || kind == "gles"; }

std::unique_ptr<Renderer> makeHostRenderer(const std::string& kind, std::string& error) {
    if (!isRendererKind(kind)) {
        error = "--renderer wants software, gles or auto, not '" + kind + "'";
        return nullptr;
    }
    if (kind == "software") return std::make_unique<PixmanRenderer>();
#if TW_HAVE_GLES
    if (kind == "auto" && !renderNodePresent()) return std::make_unique<PixmanRenderer>();
    std::string why;
    auto context = EglContext::create(why);
    // Only auto turns down a software rasteriser and falls through to pixman below; an explicit
    // gles keeps the context it got.
    if (context && kind == "auto" && context->isSoftwareRasteriser()) context.reset();
    if (context) {
        logInfo("Renderer: OpenGL ES 2 on %s", context->rendererName().c_str());
        return std::make_unique<GlesRenderer>(std::move(context));
    }
    if (kind == "auto") return std::make_unique<PixmanRenderer>();
    error = "the GPU renderer cannot run here: " + why;
    return nullptr;
#else
    if (kind == "auto") return std::make_unique<PixmanRenderer>();
    error = "the GPU renderer is not built into this program (no EGL or GLES 2 when it was built)";
    return nullptr;
#endif
}

// Null means a renderer of neither kind, so callers must be ready for it.
const RenderTarget* lastFrame(Renderer& renderer) {
    if (auto* soft = dynamic_cast<PixmanRenderer*>(&renderer)) return &soft->frame();
#if TW_HAVE_GLES
    if (auto* gpu = dynamic_cast<GlesRenderer*>(&renderer)) return &gpu->frame();
#endif
    return nullptr;
}

}  // namespace tw
