// The filtered-blend kernels must give the same bits: the vector ones against the
// portable one, over random turned, scaled and flipped quads that land partly off the
// target, on whole textures and on views inside a busy sheet, for every blend and tint.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/render/FilteredBlend.h"

namespace tw::test {
namespace {

using filtered::Kernel;
using filtered::Op;

constexpr int kTargetW = 96, kTargetH = 80;

uint32_t randomPremultiplied(std::mt19937& rng) {
    const unsigned a = rng() % 4 == 0 ? 0 : rng() % 4 == 0 ? 255 : rng() % 256;
    auto c = [&] { return a ? unsigned(rng() % (a + 1)) : 0u; };
    return (a << 24) | (c() << 16) | (c() << 8) | c();
}

// Stored pixels as textures keep them: a guard row above and below and a texel either
// end, so that any view may be read one texel past its edges.
struct Sheet {
    int w, h;
    std::vector<uint32_t> buffer;
    Sheet(int w_, int h_, std::mt19937& rng) : w(w_), h(h_), buffer(size_t(w_) * h_ + 2 * (w_ + 1)) {
        for (int i = 0; i < w * h; ++i) buffer[w + 1 + i] = randomPremultiplied(rng);
    }
    filtered::Sampler view(int x, int y, int vw, int vh, uint32_t fill) const {
        return {buffer.data() + w + 1 + size_t(y) * w + x, w, vw, vh, fill, true};
    }
};

pixman_transform_t randomMapping(std::mt19937& rng, const filtered::Sampler& s) {
    std::uniform_real_distribution<double> unit(0, 1);
    const double angle = unit(rng) * 6.283, scale = 0.15 + unit(rng) * 3;
    const double sx = (rng() % 5 == 0 ? -1 : 1) * scale,
                 sy = (rng() % 5 == 0 ? -1 : 1) * scale * (0.7 + unit(rng) * 0.6);
    // Target pixel -> texel: about a centre that may lie off the target.
    const double cx = -20 + unit(rng) * (kTargetW + 40), cy = -20 + unit(rng) * (kTargetH + 40);
    const double c = std::cos(angle), n = std::sin(angle);
    const double a = c / sx, b = -n / sy, cc = n / sx, d = c / sy;
    pixman_transform_t m{};
    m.matrix[0][0] = pixman_double_to_fixed(a), m.matrix[0][1] = pixman_double_to_fixed(cc);
    m.matrix[0][2] = pixman_double_to_fixed(s.w / 2.0 - (a * cx + cc * cy));
    m.matrix[1][0] = pixman_double_to_fixed(b), m.matrix[1][1] = pixman_double_to_fixed(d);
    m.matrix[1][2] = pixman_double_to_fixed(s.h / 2.0 - (b * cx + d * cy));
    m.matrix[2][2] = pixman_fixed_1;
    return m;
}

std::string differences(const std::vector<uint32_t>& want, const std::vector<uint32_t>& got) {
    int n = 0;
    std::string first;
    for (size_t i = 0; i < want.size(); ++i)
        if (want[i] != got[i] && n++ == 0)
            first = " first at (" + std::to_string(i % kTargetW) + ", " + std::to_string(i / kTargetW) + ")";
    return std::to_string(n) + " pixels differ" + first;
}

TEST(FilteredBlendTest, EveryKernelGivesThePortableBits) {
    std::mt19937 rng(20261222);
    const Sheet whole(37, 29, rng), sheet(64, 48, rng);
    std::vector<uint32_t> background(size_t(kTargetW) * kTargetH);
    for (uint32_t& p : background) p = randomPremultiplied(rng);
    const Kernel kernels[] = {Kernel::Sse2, Kernel::Avx2};
    int compared = 0;
    for (int round = 0; round < 300; ++round) {
        const bool inSheet = round % 3 == 2;
        const uint32_t fill = round % 7 == 3 ? 0xff000000u : 0;
        const filtered::Sampler s =
            inSheet ? sheet.view(9, 5, 31, 26, fill) : whole.view(0, 0, whole.w, whole.h, fill);
        const pixman_transform_t m = randomMapping(rng, s);
        const uint32_t tint = rng() % 3 == 0 ? 0xffffffffu : randomPremultiplied(rng);
        const Op op = static_cast<Op>(rng() % 3);
        // A rectangle of the target, sometimes all of it, sometimes a slice.
        int x0 = int(rng() % kTargetW), y0 = int(rng() % kTargetH), x1 = kTargetW, y1 = kTargetH;
        if (round % 4 == 0) {
            x0 = y0 = 0;
        } else {
            x1 = x0 + 1 + int(rng() % (kTargetW - x0));
            y1 = y0 + 1 + int(rng() % (kTargetH - y0));
        }

        std::vector<uint32_t> want = background;
        filtered::blend(s, m, tint, op, want.data(), kTargetW, x0, y0, x1, y1, Kernel::Portable);
        for (int y = 0; y < kTargetH; ++y)
            for (int x = 0; x < kTargetW; ++x)
                if (x < x0 || x >= x1 || y < y0 || y >= y1) {
                    ASSERT_EQ(want[size_t(y) * kTargetW + x], background[size_t(y) * kTargetW + x])
                        << "drawn outside";
                }
        for (Kernel k : kernels) {
            if (!filtered::available(k)) continue;
            std::vector<uint32_t> got = background;
            filtered::blend(s, m, tint, op, got.data(), kTargetW, x0, y0, x1, y1, k);
            EXPECT_EQ(want, got) << "kernel " << int(k) << ", round " << round << ": "
                                 << differences(want, got);
            ++compared;
        }
    }
    EXPECT_GT(compared, 0);
}

// Views without the read margin (pixels the renderer wraps) and mappings too large for
// 32-bit lanes take the single-pixel way and still agree.
TEST(FilteredBlendTest, KernelsAgreeWithoutMarginAndAtExtremeMappings) {
    std::mt19937 rng(7);
    const Sheet whole(20, 20, rng);
    filtered::Sampler bare = whole.view(0, 0, 20, 20, 0);
    bare.margin = false;
    pixman_transform_t huge{};
    huge.matrix[0][0] = pixman_double_to_fixed(3000), huge.matrix[1][1] = pixman_double_to_fixed(0.5);
    huge.matrix[0][2] = pixman_double_to_fixed(-30000), huge.matrix[2][2] = pixman_fixed_1;
    std::vector<uint32_t> background(size_t(kTargetW) * kTargetH, 0x80402010u);
    for (int round = 0; round < 20; ++round) {
        const bool extreme = round % 2;
        const filtered::Sampler s = extreme ? whole.view(0, 0, 20, 20, 0) : bare;
        const pixman_transform_t m = extreme ? huge : randomMapping(rng, s);
        std::vector<uint32_t> want = background;
        filtered::blend(s, m, 0xff808080u, Op::Over, want.data(), kTargetW, 0, 0, kTargetW, kTargetH,
                        Kernel::Portable);
        for (Kernel k : {Kernel::Sse2, Kernel::Avx2}) {
            std::vector<uint32_t> got = background;
            filtered::blend(s, m, 0xff808080u, Op::Over, got.data(), kTargetW, 0, 0, kTargetW, kTargetH, k);
            EXPECT_EQ(want, got) << "kernel " << int(k) << ": " << differences(want, got);
        }
    }
}

}  // namespace
}  // namespace tw::test

namespace tw::test {
namespace {

// Mappings that stretch only in y, one texel a pixel in x, at whole and part-texel
// shifts, partly off the view on every side: the row-mixing blend gives the bits of the
// general one (and pixman's), and refuses any other mapping.
TEST(FilteredBlendTest, StretchedRowsGiveTheGeneralBits) {
    std::mt19937 rng(20261224);
    const Sheet whole(41, 33, rng), sheet(64, 48, rng);
    // An opaque picture, said to be so: "over" becomes a plain store inside it.
    Sheet opaque(37, 31, rng);
    for (uint32_t& p : opaque.buffer) p |= 0xff000000u;
    std::vector<uint32_t> background(size_t(kTargetW) * kTargetH);
    for (uint32_t& p : background) p = randomPremultiplied(rng);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int round = 0; round < 400; ++round) {
        const uint32_t fill = round % 7 == 3 ? 0xff000000u : 0;
        filtered::Sampler s = round % 3 == 2 ? sheet.view(9, 5, 31, 26, fill) : whole.view(0, 0, whole.w, whole.h, fill);
        if (round % 4 == 1) {
            s = opaque.view(0, 0, opaque.w, opaque.h, 0);
            s.opaque = true;
        }
        pixman_transform_t m{};
        m.matrix[0][0] = pixman_fixed_1;
        // Whole texels, or any sixteenth-of-a-bit shift of them.
        const double shift = -20 + unit(rng) * 50;
        m.matrix[0][2] = round % 2 ? pixman_int_to_fixed(int(std::floor(shift))) : pixman_double_to_fixed(shift);
        m.matrix[1][1] = pixman_double_to_fixed(round % 5 == 0 ? 1.0 : 0.4 + unit(rng) * 1.8);
        m.matrix[1][2] = pixman_double_to_fixed(-15 + unit(rng) * 40);
        m.matrix[2][2] = pixman_fixed_1;
        const uint32_t tint = rng() % 3 == 0 ? 0xffffffffu : randomPremultiplied(rng);
        const Op op = static_cast<Op>(rng() % 3);
        const int x0 = int(rng() % 20), y0 = int(rng() % 20);
        const int x1 = x0 + 1 + int(rng() % (kTargetW - x0)), y1 = y0 + 1 + int(rng() % (kTargetH - y0));

        std::vector<uint32_t> want = background, got = background;
        filtered::blend(s, m, tint, op, want.data(), kTargetW, x0, y0, x1, y1, Kernel::Portable);
        ASSERT_TRUE(filtered::blendStretchedRows(s, m, tint, op, got.data(), kTargetW, x0, y0, x1, y1));
        EXPECT_EQ(want, got) << "round " << round << ": " << differences(want, got);
    }
    pixman_transform_t turned{};
    turned.matrix[0][0] = pixman_fixed_1, turned.matrix[0][1] = 3, turned.matrix[1][1] = pixman_fixed_1;
    turned.matrix[2][2] = pixman_fixed_1;
    std::vector<uint32_t> untouched = background;
    EXPECT_FALSE(filtered::blendStretchedRows(whole.view(0, 0, whole.w, whole.h, 0), turned, 0xffffffffu, Op::Over,
                                              untouched.data(), kTargetW, 0, 0, kTargetW, kTargetH));
    EXPECT_EQ(untouched, background);
}

}  // namespace
}  // namespace tw::test

namespace tw::test {
namespace {

// Rows mixed across once for a column mapping, then mixed down per target row, give the
// bits of the general blend for any upright mapping: x and y scaled, shifted, flipped.
TEST(FilteredBlendTest, ColumnMixGivesTheGeneralBits) {
    std::mt19937 rng(20261225);
    const Sheet whole(43, 35, rng), sheet(64, 48, rng);
    Sheet opaque(39, 29, rng);
    for (uint32_t& p : opaque.buffer) p |= 0xff000000u;
    std::vector<uint32_t> background(size_t(kTargetW) * kTargetH);
    for (uint32_t& p : background) p = randomPremultiplied(rng);
    std::uniform_real_distribution<double> unit(0, 1);
    int drawn = 0;
    for (int round = 0; round < 400; ++round) {
        const uint32_t fill = round % 7 == 3 ? 0xff000000u : 0;
        filtered::Sampler s = round % 3 == 2 ? sheet.view(9, 5, 31, 26, fill) : whole.view(0, 0, whole.w, whole.h, fill);
        if (round % 4 == 1) {
            s = opaque.view(0, 0, opaque.w, opaque.h, 0);
            s.opaque = true;
        }
        pixman_transform_t m{};
        const double sx = (round % 6 == 0 ? -1 : 1) * (round % 5 == 0 ? 1.0 : 0.3 + unit(rng) * 2);
        m.matrix[0][0] = pixman_double_to_fixed(sx);
        m.matrix[0][2] = pixman_double_to_fixed(-20 + unit(rng) * 50);
        m.matrix[1][1] = pixman_double_to_fixed(0.4 + unit(rng) * 1.8);
        m.matrix[1][2] = pixman_double_to_fixed(-15 + unit(rng) * 40);
        m.matrix[2][2] = pixman_fixed_1;
        const uint32_t tint = rng() % 3 == 0 ? 0xffffffffu : randomPremultiplied(rng);
        const Op op = static_cast<Op>(rng() % 3);
        const int x0 = int(rng() % 20), y0 = int(rng() % 20);
        const int x1 = x0 + 1 + int(rng() % (kTargetW - x0)), y1 = y0 + 1 + int(rng() % (kTargetH - y0));

        std::vector<uint32_t> want = background, got = background;
        filtered::blend(s, m, tint, op, want.data(), kTargetW, x0, y0, x1, y1, Kernel::Portable);
        filtered::ColumnMix mix;
        ASSERT_TRUE(mix.build(s, m, x0, x1));
        if (!filtered::available(Kernel::Avx2)) continue;
        mix.blend(m, tint, op, got.data(), kTargetW, y0, y1);
        EXPECT_EQ(want, got) << "round " << round << ": " << differences(want, got);
        ++drawn;
    }
    if (drawn == 0) GTEST_SKIP() << "no eight-pixel lanes on this processor";
}

}  // namespace
}  // namespace tw::test
