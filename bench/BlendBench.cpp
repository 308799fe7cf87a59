// The filtered blend under the particle batches, kernel by kernel: 500 turned, tinted
// stars of 40 pixels added onto a 640 x 960 frame, as one frame of a dense burst draws
// them. The kernels give the same bits; this shows what each costs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/render/FilteredBlend.h"

namespace {

using namespace tw;

struct Stars {
    std::vector<uint32_t> texture, frame;
    std::vector<pixman_transform_t> toTexture;
    std::vector<int> x0, y0;
    static constexpr int kTex = 128, kSize = 40, kW = 640, kH = 960;

    // The texture keeps a guard row and texel either side, as stored textures do.
    Stars() : texture(size_t(kTex) * kTex + 2 * (kTex + 1)), frame(size_t(kW) * kH, 0xff203040u) {
        for (int y = 0; y < kTex; ++y)
            for (int x = 0; x < kTex; ++x) {
                const double dx = (x + 0.5) / kTex * 2 - 1, dy = (y + 0.5) / kTex * 2 - 1;
                const double r = std::hypot(dx, dy),
                             edge = 0.4 + 0.5 * std::pow(std::fabs(std::cos(2.5 * std::atan2(dy, dx))), 3);
                const unsigned a = r < edge ? 255 : r < 1 ? unsigned(120 * (1 - r)) : 0;
                texture[kTex + 1 + size_t(y) * kTex + x] = (a << 24) | (a << 16) | (a << 8) | a;
            }
        // Turned by a different angle each, spread over the frame.
        for (int i = 0; i < 500; ++i) {
            const double t = i * 0.7, c = std::cos(t), s = std::sin(t), k = double(kTex) / kSize;
            const double cx = 40 + (i * 37) % 560, cy = 40 + (i * 53) % 880;
            // Target pixel -> texel: turn about the star's centre, then scale up.
            const double a = c * k, b = -s * k, cc = s * k, d = c * k;
            const double tx = kTex / 2.0 - (a * cx + cc * cy), ty = kTex / 2.0 - (b * cx + d * cy);
            pixman_transform_t m{};
            m.matrix[0][0] = pixman_double_to_fixed(a), m.matrix[0][1] = pixman_double_to_fixed(cc);
            m.matrix[0][2] = pixman_double_to_fixed(tx);
            m.matrix[1][0] = pixman_double_to_fixed(b), m.matrix[1][1] = pixman_double_to_fixed(d);
            m.matrix[1][2] = pixman_double_to_fixed(ty);
            m.matrix[2][2] = pixman_fixed_1;
            toTexture.push_back(m);
            x0.push_back(int(cx) - 29), y0.push_back(int(cy) - 29);
        }
    }
};

void BM_FilteredBlend(benchmark::State& state) {
    const auto kernel = static_cast<filtered::Kernel>(state.range(0));
    if (!filtered::available(kernel)) {
        state.SkipWithError("this processor lacks the kernel");
        return;
    }
    Stars st;
    const filtered::Sampler s{
        st.texture.data() + Stars::kTex + 1, Stars::kTex, Stars::kTex, Stars::kTex, 0, true};
    for (auto _ : state) {
        for (size_t i = 0; i < st.toTexture.size(); ++i)
            filtered::blend(s, st.toTexture[i], 0xffffd60au, filtered::Op::Add, st.frame.data(), Stars::kW,
                            st.x0[i], st.y0[i], st.x0[i] + 58, st.y0[i] + 58, kernel);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FilteredBlend)
    ->Arg(int(filtered::Kernel::Portable))
    ->Arg(int(filtered::Kernel::Sse2))
    ->Arg(int(filtered::Kernel::Avx2))
    ->ArgName("kernel")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
