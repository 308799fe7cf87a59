#pragma once
// Which renderer a desktop or headless run draws with (--renderer).
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tw {

class Renderer;
class RenderTarget;

// "software" (pixman), "gles" (OpenGL ES 2 on a context of our own) or "auto": the GPU
// renderer where a GPU is present, software otherwise. Null with `error` set when the
// kind is unknown or "gles" cannot be had here.
std::unique_ptr<Renderer> makeHostRenderer(const std::string& kind, std::string& error);
bool isRendererKind(const std::string& kind);
// The frame the renderer drew last, in memory (the desktop window shows it).
const RenderTarget* lastFrame(Renderer& renderer);

// Whether the machine shows programs a GPU: a DRM render node, or NVIDIA's own device
// (its driver may run without one). Without either, any GL here rasterises on the CPU.
bool gpuPresent();
// Whether a GL driver that names itself so (its GL_RENDERER string) rasterises on the
// processor: Mesa's llvmpipe, softpipe and swrast, and the like of other systems.
bool isSoftwareRasteriser(std::string_view glRenderer);

// How the desktop window puts a frame already composited in memory on screen.
enum class Presenter {
    Software,        // a plain copy to the window: no GL is loaded at all
    Accelerated,     // SDL's GPU renderer
    TryAccelerated,  // the driver could not be asked first: SDL's renderer, kept if it is a GPU's
};
// From whether a GPU is present and the name its GL driver gave when asked (none: it
// could not be asked). A GL that only rasterises on the processor would add a second
// pass over every pixel of a frame that is already made: the plain copy is cheaper.
Presenter choosePresenter(bool gpu, const std::optional<std::string>& glRenderer);

}  // namespace tw
