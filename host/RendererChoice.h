#pragma once
// Which renderer a desktop or headless run draws with (--renderer).
#include <memory>
#include <string>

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

}  // namespace tw
