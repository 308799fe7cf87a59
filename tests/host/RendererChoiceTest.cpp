// How the desktop window shows a frame already made in memory, from what the machine and
// its GL driver say of themselves.
#include <gtest/gtest.h>

#include "host/RendererChoice.h"

namespace tw {
namespace {

TEST(RendererChoice, ASoftwareRasteriserIsNeverLoadedToPresent) {
    struct Case {
        bool gpu;
        std::optional<std::string> name;
        Presenter want;
    };
    const Case cases[] = {
        // No GPU: nothing is asked, whatever a driver would say.
        {false, std::nullopt, Presenter::Software},
        {false, "NVIDIA GeForce RTX 3060/PCIe/SSE2", Presenter::Software},
        {true, "llvmpipe (LLVM 15.0.7, 256 bits)", Presenter::Software},
        {true, "softpipe", Presenter::Software},
        {true, "Mesa DRI Intel(R) 965GM (swrast)", Presenter::Software},
        {true, "Software Rasterizer", Presenter::Software},
        {true, "Google SwiftShader", Presenter::Software},
        {true, "Apple Software Renderer", Presenter::Software},
        {true, "Microsoft Basic Render Driver", Presenter::Software},
        // The child made no context: SDL's GPU renderer would not have one either.
        {true, "", Presenter::Software},
        {true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", Presenter::Accelerated},
        {true, "AMD Radeon RX 6600 (navi23, LLVM 15.0.7, DRM 3.49, 6.1.0)", Presenter::Accelerated},
        {true, "NVIDIA GeForce RTX 3060/PCIe/SSE2", Presenter::Accelerated},
        {true, "virgl (Mesa Intel(R) Xe Graphics)", Presenter::Accelerated},
        // The driver could not be asked: try SDL's renderer and look at what it got.
        {true, std::nullopt, Presenter::TryAccelerated},
    };
    for (const Case& c : cases)
        EXPECT_EQ(choosePresenter(c.gpu, c.name), c.want) << (c.gpu ? "gpu, " : "no gpu, ") << c.name.value_or("(not asked)");
}

}  // namespace
}  // namespace tw
