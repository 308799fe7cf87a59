/*
 * Decides what a run draws with and how a finished frame reaches the window. makeHostRenderer
 * turns the requested kind into a renderer, and lastFrame later finds that renderer's frame by its
 * concrete type. choosePresenter settles the window's side separately, from the results of a
 * device check and a driver name that its caller passes in.
 */
#include "host/RendererChoice.h"

#include <cctype>
#include <cstring>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/render/PixmanRenderer.h"
#if TW_HAVE_GLES
#include "engine/render/gles/EglContext.h"
#include "engine/render/gles/GlesRenderer.h"
#endif

namespace tw {
namespace {

// The digit after the prefix is what tells a numbered device from its neighbours: with "nvidia",
// nvidia0 matches but nvidiactl does not. A directory that cannot be opened sets ec and yields no
// entries, so the answer is false.
bool deviceIn(const char* dir, const char* prefix) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.size() > std::strlen(prefix) &&
            std::isdigit(static_cast<unsigned char>(name[std::strlen(prefix)])))
            return true;
    }
    return false;
}

}  // namespace

bool gpuPresent() { return deviceIn("/dev/dri", "renderD") || deviceIn("/dev", "nvidia"); }

// Matches anywhere in the name, since drivers add details around it, and is case-sensitive:
// "llvmpipe (LLVM 15.0)" counts, "LLVMPIPE" does not.
bool isSoftwareRasteriser(std::string_view name) {
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR", "SwiftShader",
                             "Apple Software Renderer", "Microsoft Basic Render", "GDI Generic"})
        if (name.find(soft) != std::string_view::npos) return true;
    return false;
}

Presenter choosePresenter(bool gpu, const std::optional<std::string>& glRenderer) {
    if (!gpu) return Presenter::Software;
    if (!glRenderer) return Presenter::TryAccelerated;
    // A driver that names nothing gave no context: nothing to accelerate with.
    if (glRenderer->empty() || isSoftwareRasteriser(*glRenderer)) return Presenter::Software;
    return Presenter::Accelerated;
}

bool isRendererKind(const std::string& kind) { return kind == "auto" || kind == "software" || kind == "gles"; }

std::unique_ptr<Renderer> makeHostRenderer(const std::string& kind, std::string& error) {
    if (!isRendererKind(kind)) {
        error = "--renderer wants software, gles or auto, not '" + kind + "'";
        return nullptr;
    }
    if (kind == "software") return std::make_unique<PixmanRenderer>();
#if TW_HAVE_GLES
    // Without a GPU, EGL would only offer a software rasteriser, slower than pixman here.
    if (kind == "auto" && !deviceIn("/dev/dri", "renderD")) return std::make_unique<PixmanRenderer>();
    std::string why;
    auto context = EglContext::create(why);
    // Only "auto" gives up a context that rasterises on the processor; an explicit "gles" keeps
    // it.
    if (context && kind == "auto" && context->isSoftwareRasteriser()) context.reset();
    if (context) {
        logInfo("Renderer: OpenGL ES 2 on %s", context->rendererName().c_str());
        return std::make_unique<GlesRenderer>(std::move(context));
    }
    // With "auto" a failed context is no error: software takes over and `error` stays untouched.
    if (kind == "auto") return std::make_unique<PixmanRenderer>();
    error = "the GPU renderer cannot run here: " + why;
    return nullptr;
#else
    if (kind == "auto") return std::make_unique<PixmanRenderer>();
    error = "the GPU renderer is not built into this program (no EGL or GLES 2 when it was built)";
    return nullptr;
#endif
}

// Null for a renderer of any other type, so a new backend needs its own cast here.
const RenderTarget* lastFrame(Renderer& renderer) {
    if (auto* soft = dynamic_cast<PixmanRenderer*>(&renderer)) return &soft->frame();
#if TW_HAVE_GLES
    if (auto* gpu = dynamic_cast<GlesRenderer*>(&renderer)) return &gpu->frame();
#endif
    return nullptr;
}

}  // namespace tw
