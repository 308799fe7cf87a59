#include "engine/render/FilteredBlend.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TW_X86 1
#define TW_AVX2 __attribute__((target("avx2")))
#endif

#include "engine/render/PixelMath.h"

namespace tw::filtered {
namespace {

// pixman's arithmetic, written out: x·a/255 rounded, two channels at a time.
using pixel::mul255Pair;
inline uint32_t mulAll(uint32_t x, uint32_t a) { return mul255Pair(x, a) | (mul255Pair(x >> 8, a) << 8); }
inline uint32_t addPair(uint32_t x, uint32_t y) {  // saturating
    uint32_t t = (x & 0x00ff00ffu) + (y & 0x00ff00ffu);
    t |= 0x01000100u - ((t >> 8) & 0x00010001u);
    return t & 0x00ff00ffu;
}
inline uint32_t addAll(uint32_t x, uint32_t y) { return addPair(x, y) | (addPair(x >> 8, y >> 8) << 8); }
// Each channel times the same channel of a premultiplied colour (a component-alpha mask).
inline uint32_t mulChannels(uint32_t x, uint32_t c) {
    auto one = [](uint32_t v, uint32_t w) { return uint32_t(pixel::mul255(v & 0xff, w & 0xff)); };
    return one(x, c) | (one(x >> 8, c >> 8) << 8) | (one(x >> 16, c >> 16) << 16) |
           (one(x >> 24, c >> 24) << 24);
}

// pixman's bilinear filter: 7-bit weights, the four products summed, then truncated.
inline uint32_t bilinear(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, unsigned wx, unsigned wy) {
    const uint64_t w00 = (128 - wx) * (128 - wy), w01 = wx * (128 - wy), w10 = (128 - wx) * wy, w11 = wx * wy;
    // Blue and red, then green and alpha, 32 bits apart so that no sum spills over.
    auto br64 = [](uint32_t p) { return uint64_t(p & 0xff) | (uint64_t(p & 0x00ff0000u) << 16); };
    auto ga64 = [](uint32_t p) { return uint64_t((p >> 8) & 0xff) | (uint64_t(p & 0xff000000u) << 8); };
    const uint64_t lo = br64(tl) * w00 + br64(tr) * w01 + br64(bl) * w10 + br64(br) * w11;
    const uint64_t hi = ga64(tl) * w00 + ga64(tr) * w01 + ga64(bl) * w10 + ga64(br) * w11;
    return uint32_t((lo >> 14) & 0xff) | (uint32_t((lo >> 46) & 0xff) << 16) |
           (uint32_t((hi >> 14) & 0xff) << 8) | (uint32_t((hi >> 46) & 0xff) << 24);
}

inline uint32_t texel(const Sampler& s, int x, int y) {
    return (x < 0 || y < 0 || x >= s.w || y >= s.h) ? 0
                                                    : s.bits[static_cast<size_t>(y) * s.stride + x] | s.fill;
}

// One target pixel whose sample point is (u, v), 16.16 texels. `vec`: in SSE2 lanes.
template <Op op, bool tinted, bool vec>
inline void pixel(const Sampler& s, int64_t u, int64_t v, uint32_t tint, uint32_t& dp) {
    const int64_t su = u - 0x8000, sv = v - 0x8000;
    const int ix = static_cast<int>(su >> 16), iy = static_cast<int>(sv >> 16);
    uint32_t tl, tr, bl, br;
    if (static_cast<unsigned>(ix) < static_cast<unsigned>(s.w - 1) &&
        static_cast<unsigned>(iy) < static_cast<unsigned>(s.h - 1)) {
        const size_t stride = static_cast<size_t>(s.stride);
        const uint32_t* p = s.bits + static_cast<size_t>(iy) * stride + ix;
        tl = p[0] | s.fill, tr = p[1] | s.fill, bl = p[stride] | s.fill, br = p[stride + 1] | s.fill;
    } else {
        if (ix < -1 || iy < -1 || ix >= s.w || iy >= s.h) return;
        tl = texel(s, ix, iy), tr = texel(s, ix + 1, iy), bl = texel(s, ix, iy + 1),
        br = texel(s, ix + 1, iy + 1);
    }
    // Nothing to add, and "over" or "out" by transparency keeps the pixel as it is.
    if ((tl | tr | bl | br) == 0) return;
    const unsigned wx = static_cast<unsigned>(su >> 9) & 0x7f, wy = static_cast<unsigned>(sv >> 9) & 0x7f;
#if defined(__SSE2__)
    if constexpr (vec) {
        // The same sums in 16-bit lanes: top and bottom rows weighted, then left and
        // right pairs multiplied and added in 32 bits, as pixman's own vector code does.
        const __m128i zero = _mm_setzero_si128();
        const __m128i top = _mm_unpacklo_epi8(
            _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(tl)), _mm_cvtsi32_si128(int(tr))), zero);
        const __m128i bot = _mm_unpacklo_epi8(
            _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(bl)), _mm_cvtsi32_si128(int(br))), zero);
        const __m128i vert = _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(short(128 - wy))),
                                           _mm_mullo_epi16(bot, _mm_set1_epi16(short(wy))));
        const __m128i pairs = _mm_unpacklo_epi16(vert, _mm_srli_si128(vert, 8));
        const __m128i wxs = _mm_set1_epi32(int((wx << 16) | (128 - wx)));
        __m128i px16 = _mm_srli_epi32(_mm_madd_epi16(pairs, wxs), 14);
        px16 = _mm_packs_epi32(px16, px16);  // b g r a, 16 bits each
        auto mulRound = [](__m128i x, __m128i m) {
            __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, m), _mm_set1_epi16(0x80));
            return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
        };
        if constexpr (tinted) px16 = mulRound(px16, _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(tint)), zero));
        const __m128i src = _mm_packus_epi16(px16, px16);
        if constexpr (op == Op::Add) {
            dp = uint32_t(_mm_cvtsi128_si32(_mm_adds_epu8(src, _mm_cvtsi32_si128(int(dp)))));
        } else {
            const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), _mm_shufflelo_epi16(px16, 0xff));
            const __m128i d = mulRound(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(dp)), zero), ia);
            const __m128i kept = _mm_packus_epi16(d, d);
            dp = uint32_t(_mm_cvtsi128_si32(op == Op::Over ? _mm_adds_epu8(src, kept) : kept));
        }
        return;
    }
#endif
    uint32_t px = bilinear(tl, tr, bl, br, wx, wy);
    if constexpr (tinted) px = mulChannels(px, tint);
    if constexpr (op == Op::Add)
        dp = addAll(px, dp);
    else if constexpr (op == Op::Over)
        dp = addAll(px, mulAll(dp, 255 - (px >> 24)));
    else
        dp = mulAll(dp, 255 - (px >> 24));
}

// The stretch of one target row worth visiting: its first pixel, the sample point there
// (16.16 texels) and how many pixels follow.
struct Span {
    uint32_t* at;
    int64_t u, v;
    int n;
};
constexpr int kSpanRows = 64;

// The k in [0, n) for which lo <= start + step·k <= hi, as [first, last] (empty when
// first > last). `inverse` is 1 / step. A guess from it lies within one or two of each
// end; the ends are then settled exactly by counting the neighbours that fail, without
// a branch (rows come by the thousand, and their ends move unpredictably).
__attribute__((always_inline)) inline void within(int64_t start, int64_t step, double inverse, int64_t lo,
                                                  int64_t hi, int n, int& first, int& last) {
    if (step == 0) {
        first = 0, last = (start >= lo && start <= hi) ? n - 1 : -1;
        return;
    }
    if (step < 0) {  // the same walk, mirrored
        start = -start, step = -step, inverse = -inverse;
        std::swap(lo, hi);
        lo = -lo, hi = -hi;
    }
    auto guess = [&](int64_t bound) {
        return static_cast<int>(std::clamp((double(bound) - double(start)) * inverse, -4.0, double(n) + 4));
    };
    auto at = [&](int k) { return start + step * k; };
    const int e0 = guess(lo), e1 = guess(hi);
    first = e0 - 1 + (at(e0 - 1) < lo) + (at(e0) < lo) + (at(e0 + 1) < lo);
    last = e1 + 1 - (at(e1 + 1) > hi) - (at(e1) > hi) - (at(e1 - 1) > hi);
    first = std::max(first, 0), last = std::min(last, n - 1);
}

// The spans of rows [y0, y1) of the target rectangle, at most kSpanRows of them; how many.
// A span holds exactly the pixels whose filter footprint reaches the view: sample points
// in [-1, w) x [-1, h) texels (a turned square leaves much of its bounds empty).
int spans(const Sampler& s, const pixman_transform_t& pt, uint32_t* dst, int dstStride, int x0, int x1,
          int y0, int y1, Span* out) {
    int count = 0;
    const int64_t a = pt.matrix[0][0], c = pt.matrix[0][1], tx = pt.matrix[0][2];
    const int64_t b = pt.matrix[1][0], d = pt.matrix[1][1], ty = pt.matrix[1][2];
    // ix = (u - 0x8000) >> 16 lies in [-1, w - 1] exactly when u lies in these bounds.
    const int64_t loU = -0x8000, hiU = int64_t(s.w) * 0x10000 + 0x7fff;
    const int64_t loV = -0x8000, hiV = int64_t(s.h) * 0x10000 + 0x7fff;
    const double invA = a ? 1.0 / double(a) : 0, invB = b ? 1.0 / double(b) : 0;
    const int n = x1 - x0;
    // The first row's first sample point, exactly as pixman transforms a pixel centre;
    // each next row's lies exactly (c, d) further on (the rounding only ever concerns the
    // part below a whole 16.16 step, which rows share).
    const int64_t X = (int64_t(x0) << 16) + 0x8000, Y = (int64_t(y0) << 16) + 0x8000;
    int64_t rowU = (a * X + c * Y + tx * 65536 + 0x8000) >> 16;
    int64_t rowV = (b * X + d * Y + ty * 65536 + 0x8000) >> 16;
    for (int y = y0; y < y1 && y < y0 + kSpanRows; ++y, rowU += c, rowV += d) {
        int64_t u = rowU, v = rowV;
        int fu, lu, fv, lv;
        within(u, a, invA, loU, hiU, n, fu, lu);
        within(v, b, invB, loV, hiV, n, fv, lv);
        const int from = std::max(fu, fv), last = std::min(lu, lv);
        if (from > last) continue;
        u += a * from, v += b * from;
        out[count++] = {dst + static_cast<size_t>(y) * dstStride + x0 + from, u, v, last - from + 1};
    }
    return count;
}

using KernelFn = void (*)(const Sampler&, const pixman_transform_t&, uint32_t tint, uint32_t* dst,
                          int dstStride, int x0, int y0, int x1, int y1);

// n pixels of a row, the first sampled at (u, v), each next one (a, b) further on.
template <Op op, bool tinted, bool vec>
__attribute__((always_inline)) inline void rowByPixel(const Sampler& s, int64_t u, int64_t v, int64_t a,
                                                      int64_t b, uint32_t tint, uint32_t* row, int n) {
    for (int i = 0; i < n; ++i, u += a, v += b) pixel<op, tinted, vec>(s, u, v, tint, row[i]);
}

template <Op op, bool tinted, bool vec>
void blendByPixel(const Sampler& sampler, const pixman_transform_t& pt, uint32_t tint, uint32_t* dst,
                  int dstStride, int x0, int y0, int x1, int y1) {
    // A copy: the stores into the target would otherwise make the compiler reload it.
    const Sampler s = sampler;
    Span rows[kSpanRows];
    for (int y = y0; y < y1; y += kSpanRows)
        for (int i = 0, n = spans(s, pt, dst, dstStride, x0, x1, y, y1, rows); i < n; ++i)
            rowByPixel<op, tinted, vec>(s, rows[i].u, rows[i].v, pt.matrix[0][0], pt.matrix[1][0], tint,
                                        rows[i].at, rows[i].n);
}

#if defined(TW_X86)
// x·m/255 rounded, in 16-bit lanes holding values up to 255.
TW_AVX2 inline __m256i mulRound8(__m256i x, __m256i m) {
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x, m), _mm256_set1_epi16(0x80));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}
// Whether all eight pixels have this alpha. A premultiplied pixel of alpha 0 is all 0,
// so "over" and "add" leave the target as it is; one of alpha 255 replaces it under "over".
TW_AVX2 inline bool alphaIs(__m256i px, int alpha) {
    const __m256i a = _mm256_srli_epi32(px, 24);
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(a, _mm256_set1_epi32(alpha))) == -1;
}

// The value of each 32-bit lane (up to 255) in both of its 16-bit halves.
TW_AVX2 inline __m256i twice(__m256i x) { return _mm256_or_si256(x, _mm256_slli_epi32(x, 16)); }
// Down the columns: top times (128 - wy) plus bottom times wy.
TW_AVX2 inline __m256i column(__m256i top, __m256i bottom, __m256i iwy16, __m256i wy16) {
    return _mm256_add_epi16(_mm256_mullo_epi16(top, iwy16), _mm256_mullo_epi16(bottom, wy16));
}
// Across: left times (128 - wx) plus right times wx, in 32 bits, then / 2^14.
TW_AVX2 inline __m256i across(__m256i l, __m256i r, __m256i wLo, __m256i wHi) {
    const __m256i lo = _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(l, r), wLo), 14);
    const __m256i hi = _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(l, r), wHi), 14);
    return _mm256_packus_epi32(lo, hi);
}

// Texel pairs (left, right) at eight offsets from `row`, split into the left texels and
// the right ones, each in pixel order.
TW_AVX2 inline void pairs(const int* row, const int at[8], __m256i& left, __m256i& right) {
    auto two = [row](int i, int j) {
        const __m128d lo = _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + i)));
        return _mm_castpd_si128(_mm_loadh_pd(lo, reinterpret_cast<const double*>(row + j)));
    };
    const __m256 x = _mm256_castsi256_ps(
        _mm256_inserti128_si256(_mm256_castsi128_si256(two(at[0], at[1])), two(at[4], at[5]), 1));
    const __m256 y = _mm256_castsi256_ps(
        _mm256_inserti128_si256(_mm256_castsi128_si256(two(at[2], at[3])), two(at[6], at[7]), 1));
    left = _mm256_castps_si256(_mm256_shuffle_ps(x, y, _MM_SHUFFLE(2, 0, 2, 0)));
    right = _mm256_castps_si256(_mm256_shuffle_ps(x, y, _MM_SHUFFLE(3, 1, 3, 1)));
}

// Eight pixels a step. Each 32-bit lane is one pixel; its channels are split into blue
// and red (bits 0 and 16) and green and alpha (the same, shifted down by 8), so that the
// sums run in 16-bit lanes as the single-pixel kernels run them.
template <Op op, bool tinted>
TW_AVX2 __attribute__((always_inline)) inline void rowAvx2(const Sampler& s, int64_t u, int64_t v, int64_t a,
                                                           int64_t b, uint32_t tint, uint32_t* row, int n) {
    // The walk in 32-bit lanes: every sample point and step must fit with room to spare.
    constexpr int64_t kLimit = int64_t(1) << 30;
    auto fits = [&](int64_t start, int64_t step) {
        return std::llabs(step) < (int64_t(1) << 26) && std::llabs(start) < kLimit &&
               std::llabs(start + step * n) < kLimit;
    };
    if (!(s.margin && fits(u, a) && fits(v, b) && s.w < (1 << 13) && s.h < (1 << 13) &&
          s.stride < (1 << 15))) {
        rowByPixel<op, tinted, true>(s, u, v, a, b, tint, row, n);
        return;
    }
    {
        const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        __m256i U =
            _mm256_add_epi32(_mm256_set1_epi32(int(u)), _mm256_mullo_epi32(lane, _mm256_set1_epi32(int(a))));
        __m256i V =
            _mm256_add_epi32(_mm256_set1_epi32(int(v)), _mm256_mullo_epi32(lane, _mm256_set1_epi32(int(b))));
        const __m256i stepU = _mm256_set1_epi32(int(a * 8)), stepV = _mm256_set1_epi32(int(b * 8));
        const __m256i half = _mm256_set1_epi32(0x8000), low7 = _mm256_set1_epi32(0x7f),
                      c128 = _mm256_set1_epi32(128);
        const __m256i minus1 = _mm256_set1_epi32(-1);
        const __m256i W1 = _mm256_set1_epi32(s.w - 1), H1 = _mm256_set1_epi32(s.h - 1);
        // iy * stride as one 16-bit product: iy (at least -1, below 2^13) sits sign-extended
        // in its lane, times (stride, 0).
        const __m256i stride = _mm256_set1_epi32(s.stride), fill = _mm256_set1_epi32(int(s.fill));
        const __m256i even = _mm256_set1_epi32(0x00ff00ff), c255 = _mm256_set1_epi32(255);
        const __m256i tintE = _mm256_set1_epi32(int(tint & 0x00ff00ffu)),
                      tintO = _mm256_set1_epi32(int((tint >> 8) & 0x00ff00ffu));
        const int* top = reinterpret_cast<const int*>(s.bits);
        const int* bottom = top + s.stride;
        const bool filled = s.fill != 0;
        for (int i = 0; i < n; i += 8, U = _mm256_add_epi32(U, stepU), V = _mm256_add_epi32(V, stepV)) {
            // The last step may reach past the row: those lanes do nothing.
            const bool whole = i + 8 <= n;
            const __m256i live = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), lane);
            const __m256i su = _mm256_sub_epi32(U, half), sv = _mm256_sub_epi32(V, half);
            const __m256i ix = _mm256_srai_epi32(su, 16), iy = _mm256_srai_epi32(sv, 16);
            // Every live lane samples inside [-1, w) x [-1, h) (the span says so): which of
            // its four texels lie inside the view, left column ix and right ix + 1.
            const __m256i left = _mm256_cmpgt_epi32(ix, minus1), right = _mm256_cmpgt_epi32(W1, ix);
            const __m256i upper = _mm256_and_si256(_mm256_cmpgt_epi32(iy, minus1), live);
            const __m256i lower = _mm256_and_si256(_mm256_cmpgt_epi32(H1, iy), live);
            // Each pixel's two texel pairs, read where the view's margin makes it safe; a
            // lane past the row's end reads the first texel and is masked off.
            alignas(32) int offs[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(offs),
                               _mm256_and_si256(_mm256_add_epi32(_mm256_madd_epi16(iy, stride), ix), live));
            __m256i tl, tr, bl, br;
            pairs(top, offs, tl, tr);
            pairs(bottom, offs, bl, br);
            if (filled) {
                tl = _mm256_or_si256(tl, fill), tr = _mm256_or_si256(tr, fill);
                bl = _mm256_or_si256(bl, fill), br = _mm256_or_si256(br, fill);
            }
            tl = _mm256_and_si256(tl, _mm256_and_si256(left, upper));
            tr = _mm256_and_si256(tr, _mm256_and_si256(right, upper));
            bl = _mm256_and_si256(bl, _mm256_and_si256(left, lower));
            br = _mm256_and_si256(br, _mm256_and_si256(right, lower));
            const __m256i texels = _mm256_or_si256(_mm256_or_si256(tl, tr), _mm256_or_si256(bl, br));
            if (_mm256_testz_si256(texels, texels)) continue;

            const __m256i wx = _mm256_and_si256(_mm256_srli_epi32(su, 9), low7);
            const __m256i wy = _mm256_and_si256(_mm256_srli_epi32(sv, 9), low7);
            const __m256i wy16 = twice(wy), iwy16 = twice(_mm256_sub_epi32(c128, wy));
            const __m256i lE = column(_mm256_and_si256(tl, even), _mm256_and_si256(bl, even), iwy16, wy16);
            const __m256i rE = column(_mm256_and_si256(tr, even), _mm256_and_si256(br, even), iwy16, wy16);
            const __m256i lO = column(_mm256_and_si256(_mm256_srli_epi32(tl, 8), even),
                                      _mm256_and_si256(_mm256_srli_epi32(bl, 8), even), iwy16, wy16);
            const __m256i rO = column(_mm256_and_si256(_mm256_srli_epi32(tr, 8), even),
                                      _mm256_and_si256(_mm256_srli_epi32(br, 8), even), iwy16, wy16);
            // Across: left times (128 - wx) plus right times wx, in 32 bits, then / 2^14.
            const __m256i wpair = _mm256_or_si256(_mm256_sub_epi32(c128, wx), _mm256_slli_epi32(wx, 16));
            const __m256i wLo = _mm256_unpacklo_epi32(wpair, wpair),
                          wHi = _mm256_unpackhi_epi32(wpair, wpair);
            __m256i pE = across(lE, rE, wLo, wHi), pO = across(lO, rO, wLo, wHi);
            if constexpr (tinted) pE = mulRound8(pE, tintE), pO = mulRound8(pO, tintO);
            const __m256i src = _mm256_or_si256(pE, _mm256_slli_epi32(pO, 8));
            int* at = reinterpret_cast<int*>(row + i);
            // Eight opaque pixels replace what is under them.
            if (op == Op::Over && whole && alphaIs(src, 255)) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), src);
                continue;
            }
            const __m256i d = whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at))
                                    : _mm256_maskload_epi32(at, live);
            __m256i out;
            if constexpr (op == Op::Add) {
                out = _mm256_adds_epu8(src, d);
            } else {
                const __m256i ia = twice(_mm256_sub_epi32(c255, _mm256_srli_epi32(pO, 16)));
                const __m256i kept = _mm256_or_si256(
                    mulRound8(_mm256_and_si256(d, even), ia),
                    _mm256_slli_epi32(mulRound8(_mm256_and_si256(_mm256_srli_epi32(d, 8), even), ia), 8));
                out = op == Op::Over ? _mm256_adds_epu8(src, kept) : kept;
            }
            if (whole)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), out);
            else
                _mm256_maskstore_epi32(at, live, out);
        }
    }
}

template <Op op, bool tinted>
TW_AVX2 void blendAvx2(const Sampler& sampler, const pixman_transform_t& pt, uint32_t tint, uint32_t* dst,
                       int dstStride, int x0, int y0, int x1, int y1) {
    const Sampler s = sampler;
    Span rows[kSpanRows];
    for (int y = y0; y < y1; y += kSpanRows)
        for (int i = 0, n = spans(s, pt, dst, dstStride, x0, x1, y, y1, rows); i < n; ++i)
            rowAvx2<op, tinted>(s, rows[i].u, rows[i].v, pt.matrix[0][0], pt.matrix[1][0], tint, rows[i].at,
                                rows[i].n);
}
#endif

template <Op op, bool tinted>
KernelFn kernelFor(Kernel k) {
    switch (k) {
#if defined(TW_X86)
        case Kernel::Avx2:
            return blendAvx2<op, tinted>;
#endif
#if defined(__SSE2__)
        case Kernel::Sse2:
            return blendByPixel<op, tinted, true>;
#endif
        default:
            return blendByPixel<op, tinted, false>;
    }
}

KernelFn kernelFor(Op op, bool tinted, Kernel k) {
    switch (op) {
        case Op::Add:
            return tinted ? kernelFor<Op::Add, true>(k) : kernelFor<Op::Add, false>(k);
        case Op::Over:
            return tinted ? kernelFor<Op::Over, true>(k) : kernelFor<Op::Over, false>(k);
        default:
            return tinted ? kernelFor<Op::OutReverse, true>(k) : kernelFor<Op::OutReverse, false>(k);
    }
}

}  // namespace

bool available(Kernel k) {
    switch (k) {
        case Kernel::Portable:
            return true;
        case Kernel::Sse2:
#if defined(__SSE2__)
            return true;
#else
            return false;
#endif
        case Kernel::Avx2:
#if defined(TW_X86)
            return __builtin_cpu_supports("avx2");
#else
            return false;
#endif
    }
    return false;
}

namespace {
std::atomic<int> ceiling{static_cast<int>(Kernel::Avx2)};
}

Kernel best() {
    static const Kernel fastest = available(Kernel::Avx2)   ? Kernel::Avx2
                                  : available(Kernel::Sse2) ? Kernel::Sse2
                                                            : Kernel::Portable;
    return static_cast<Kernel>(std::min(static_cast<int>(fastest), ceiling.load(std::memory_order_relaxed)));
}

void setCeiling(Kernel k) { ceiling.store(static_cast<int>(k), std::memory_order_relaxed); }

void blend(const Sampler& s, const pixman_transform_t& pt, uint32_t tint, Op op, uint32_t* dst, int dstStride,
           int x0, int y0, int x1, int y1, Kernel k) {
    if (s.w <= 0 || s.h <= 0) return;
    if (!available(k)) k = best();
    kernelFor(op, tint != 0xffffffffu, k)(s, pt, tint, dst, dstStride, x0, y0, x1, y1);
}

namespace {

// Texel rows mixed as pixman's filter mixes them when x steps one texel a pixel: the
// two rows in one proportion for the whole row, the two columns in one proportion for
// the whole quad, then (sum of the four products) / 2^14, truncated. The loops stay free
// of branches so that the compiler can run them in vector lanes.
template <Op op, bool tinted>
__attribute__((always_inline)) inline void blendInto(uint32_t px, uint32_t tint, uint32_t& d) {
    if constexpr (tinted) px = mulChannels(px, tint);
    if constexpr (op == Op::Add)
        d = addAll(px, d);
    else if constexpr (op == Op::Over)
        d = addAll(px, mulAll(d, 255 - (px >> 24)));
    else
        d = mulAll(d, 255 - (px >> 24));
}

// x falls on whole texels: the column weight is 0 and two taps remain. Pairs of channels
// in 16-bit halves never carry into each other (at most 255·128).
template <Op op, bool tinted>
__attribute__((always_inline)) inline void columnRow(const uint32_t* top, const uint32_t* bottom, uint32_t fill,
                                                     uint32_t wt, uint32_t wb, uint32_t tint, uint32_t* d, int n) {
    for (int i = 0; i < n; ++i) {
        const uint32_t t = top[i] | fill, b = bottom[i] | fill;
        const uint32_t lo = (((t & 0x00ff00ffu) * wt + (b & 0x00ff00ffu) * wb) >> 7) & 0x00ff00ffu;
        const uint32_t hi = ((((t >> 8) & 0x00ff00ffu) * wt + ((b >> 8) & 0x00ff00ffu) * wb) >> 7) & 0x00ff00ffu;
        blendInto<op, tinted>(lo | (hi << 8), tint, d[i]);
    }
}

// Four taps: texel columns i and i + 1 of both rows, every one of them inside the view.
template <Op op, bool tinted>
__attribute__((always_inline)) inline void fourTapRow(const uint32_t* top, const uint32_t* bottom, uint32_t fill,
                                                      uint32_t wt, uint32_t wb, uint32_t wl, uint32_t wr,
                                                      uint32_t tint, uint32_t* d, int n) {
    for (int i = 0; i < n; ++i) {
        const uint32_t tl = top[i] | fill, tr = top[i + 1] | fill, bl = bottom[i] | fill, br = bottom[i + 1] | fill;
        // Each channel of the left and right column mixed down the rows (at most 255·128).
        const uint32_t l02 = (tl & 0x00ff00ffu) * wt + (bl & 0x00ff00ffu) * wb;
        const uint32_t l13 = ((tl >> 8) & 0x00ff00ffu) * wt + ((bl >> 8) & 0x00ff00ffu) * wb;
        const uint32_t r02 = (tr & 0x00ff00ffu) * wt + (br & 0x00ff00ffu) * wb;
        const uint32_t r13 = ((tr >> 8) & 0x00ff00ffu) * wt + ((br >> 8) & 0x00ff00ffu) * wb;
        const uint32_t c0 = ((l02 & 0xffff) * wl + (r02 & 0xffff) * wr) >> 14;
        const uint32_t c2 = ((l02 >> 16) * wl + (r02 >> 16) * wr) >> 14;
        const uint32_t c1 = ((l13 & 0xffff) * wl + (r13 & 0xffff) * wr) >> 14;
        const uint32_t c3 = ((l13 >> 16) * wl + (r13 >> 16) * wr) >> 14;
        blendInto<op, tinted>(c0 | (c1 << 8) | (c2 << 16) | (c3 << 24), tint, d[i]);
    }
}

#if defined(TW_X86)
// Eight source pixels blended into `at`. `covers`: they are known to be opaque (a plain
// store under "over"); eight clear or eight opaque pixels are told apart cheaply too.
template <Op op>
TW_AVX2 inline void put8(__m256i src, __m256i* at, bool covers) {
    if (op == Op::Over && covers) return _mm256_storeu_si256(at, src);
    if (op != Op::OutReverse && alphaIs(src, 0)) return;  // nothing to add
    if (op == Op::Over && alphaIs(src, 255)) return _mm256_storeu_si256(at, src);
    const __m256i even = _mm256_set1_epi32(0x00ff00ff);
    const __m256i dst = _mm256_loadu_si256(at);
    __m256i out;
    if constexpr (op == Op::Add) {
        out = _mm256_adds_epu8(src, dst);
    } else {
        const __m256i ia = twice(_mm256_sub_epi32(_mm256_set1_epi32(255), _mm256_srli_epi32(src, 24)));
        const __m256i kept = _mm256_or_si256(
            mulRound8(_mm256_and_si256(dst, even), ia),
            _mm256_slli_epi32(mulRound8(_mm256_and_si256(_mm256_srli_epi32(dst, 8), even), ia), 8));
        out = op == Op::Over ? _mm256_adds_epu8(src, kept) : kept;
    }
    _mm256_storeu_si256(at, out);
}

TW_AVX2 inline __m256i loadOr(const uint32_t* p, __m256i fill) {
    return _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), fill);
}

// The same rows eight pixels a step, in the lanes of the eight-pixel kernel; the last
// few pixels of a row go one at a time.
// `covers`: every pixel of the row comes out opaque, so "over" is a plain store.
template <Op op, bool tinted, bool fourTaps>
TW_AVX2 void stretchedRowAvx2(const uint32_t* top, const uint32_t* bottom, uint32_t fillBits, uint32_t wt,
                              uint32_t wb, uint32_t wl, uint32_t wr, uint32_t tint, bool covers, uint32_t* d,
                              int n) {
    const __m256i even = _mm256_set1_epi32(0x00ff00ff);
    const __m256i fill = _mm256_set1_epi32(int(fillBits));
    const __m256i wt16 = _mm256_set1_epi16(short(wt)), wb16 = _mm256_set1_epi16(short(wb));
    const __m256i wpair = _mm256_set1_epi32(int(wl | (wr << 16)));
    const __m256i tintE = _mm256_set1_epi32(int(tint & 0x00ff00ffu)),
                  tintO = _mm256_set1_epi32(int((tint >> 8) & 0x00ff00ffu));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i tl = loadOr(top + i, fill), bl = loadOr(bottom + i, fill);
        const __m256i lE = column(_mm256_and_si256(tl, even), _mm256_and_si256(bl, even), wt16, wb16);
        const __m256i lO = column(_mm256_and_si256(_mm256_srli_epi32(tl, 8), even),
                                  _mm256_and_si256(_mm256_srli_epi32(bl, 8), even), wt16, wb16);
        __m256i pE, pO;
        if constexpr (fourTaps) {
            const __m256i tr = loadOr(top + i + 1, fill), br = loadOr(bottom + i + 1, fill);
            const __m256i rE = column(_mm256_and_si256(tr, even), _mm256_and_si256(br, even), wt16, wb16);
            const __m256i rO = column(_mm256_and_si256(_mm256_srli_epi32(tr, 8), even),
                                      _mm256_and_si256(_mm256_srli_epi32(br, 8), even), wt16, wb16);
            pE = across(lE, rE, wpair, wpair), pO = across(lO, rO, wpair, wpair);
        } else {
            pE = _mm256_srli_epi16(lE, 7), pO = _mm256_srli_epi16(lO, 7);
        }
        if constexpr (tinted) pE = mulRound8(pE, tintE), pO = mulRound8(pO, tintO);
        const __m256i src = _mm256_or_si256(pE, _mm256_slli_epi32(pO, 8));
        put8<op>(src, reinterpret_cast<__m256i*>(d + i), covers);
    }
    if (i < n) {
        if constexpr (fourTaps)
            fourTapRow<op, tinted>(top + i, bottom + i, fillBits, wt, wb, wl, wr, tint, d + i, n - i);
        else
            columnRow<op, tinted>(top + i, bottom + i, fillBits, wt, wb, tint, d + i, n - i);
    }
}
#endif

template <Op op, bool tinted>
void stretchedRows(const Sampler& s, int64_t tx, int64_t d,
                                                                      int64_t ty, uint32_t tint, uint32_t* dst,
                                                                      int dstStride, int x0, int y0, int x1, int y1) {
    // Pixel x samples texel column x + shiftX (and the next one, by wr / 128).
    const int shiftX = static_cast<int>(tx >> 16);
    const uint32_t wr = static_cast<uint32_t>(tx >> 9) & 0x7f, wl = 128 - wr;
    // Pixels whose columns are both inside the view, and the ones with a column outside
    // (transparent there) at either end, which go pixel by pixel.
    const int lastInner = wr ? s.w - 2 : s.w - 1;
    const int from = std::max(x0, -shiftX), to = std::min(x1, lastInner - shiftX + 1);
    const int edgeFrom = std::max(x0, -1 - shiftX), edgeTo = std::min(x1, s.w - shiftX);
    for (int y = y0; y < y1; ++y) {
        // The row's sample point, exactly as pixman transforms a pixel centre.
        const int64_t Y = (int64_t(y) << 16) + 0x8000;
        const int64_t sv = ((d * Y + ty * 65536 + 0x8000) >> 16) - 0x8000;
        const int iy = static_cast<int>(sv >> 16);
        const uint32_t wy = static_cast<uint32_t>(sv >> 9) & 0x7f;
        const bool hasTop = iy >= 0 && iy < s.h, hasBottom = iy + 1 >= 0 && iy + 1 < s.h;
        if (!hasTop && !hasBottom) continue;
        // A missing row weighs nothing; the other stands in for its address.
        const uint32_t wt = hasTop ? 128 - wy : 0, wb = hasBottom ? wy : 0;
        const uint32_t* top = s.bits + static_cast<size_t>(hasTop ? iy : iy + 1) * s.stride;
        const uint32_t* bottom = s.bits + static_cast<size_t>(hasBottom ? iy + 1 : iy) * s.stride;
        uint32_t* row = dst + static_cast<size_t>(y) * dstStride;
        if (from < to) {
            // Opaque texels mixed in full weights stay opaque.
            const bool covers = !tinted && (s.opaque || s.fill == 0xff000000u) && wt + wb == 128;
#if defined(TW_X86)
            if (wr == 0)
                stretchedRowAvx2<op, tinted, false>(top + from + shiftX, bottom + from + shiftX, s.fill, wt, wb, wl,
                                                    wr, tint, covers, row + from, to - from);
            else
                stretchedRowAvx2<op, tinted, true>(top + from + shiftX, bottom + from + shiftX, s.fill, wt, wb, wl,
                                                   wr, tint, covers, row + from, to - from);
#endif
        }
        // The ends: a column outside the view reads as transparent.
        for (int x = edgeFrom; x < edgeTo; ++x) {
            if (x >= from && x < to) {
                x = to - 1;
                continue;
            }
            const int ix = x + shiftX;
            auto tap = [&](const uint32_t* r, int c) { return c >= 0 && c < s.w ? r[c] | s.fill : 0u; };
            const uint32_t tl = tap(top, ix), tr = tap(top, ix + 1), bl = tap(bottom, ix), br = tap(bottom, ix + 1);
                uint32_t px = 0;
            for (int k = 0; k < 32; k += 8) {
                const uint32_t left = ((tl >> k) & 0xff) * wt + ((bl >> k) & 0xff) * wb;
                const uint32_t right = ((tr >> k) & 0xff) * wt + ((br >> k) & 0xff) * wb;
                px |= ((left * wl + right * wr) >> 14) << k;
            }
            blendInto<op, tinted>(px, tint, row[x]);
        }
    }
}

}  // namespace

bool landsOnWholeColumns(const pixman_transform_t& pt) {
    return pt.matrix[0][0] == 0x10000 && pt.matrix[0][1] == 0 && pt.matrix[1][0] == 0 &&
           (pt.matrix[0][2] & 0xfe00) == 0;
}

bool blendStretchedRows(const Sampler& s, const pixman_transform_t& pt, uint32_t tint, Op op, uint32_t* dst,
                        int dstStride, int x0, int y0, int x1, int y1) {
    // One texel a pixel in x and nothing of x in y: the sample point of pixel x is x + tx
    // exactly, so its column weight is the same all along.
    const int64_t a = pt.matrix[0][0], c = pt.matrix[0][1], tx = pt.matrix[0][2];
    const int64_t b = pt.matrix[1][0], d = pt.matrix[1][1], ty = pt.matrix[1][2];
    if (a != 0x10000 || b != 0 || c != 0) return false;
    // Without eight-pixel lanes pixman's own filtered composite is as quick.
    if (!available(Kernel::Avx2) || best() != Kernel::Avx2) return false;
    if (s.w <= 0 || s.h <= 0) return true;
    const bool tinted = tint != 0xffffffffu;
    using Fn = void (*)(const Sampler&, int64_t, int64_t, int64_t, uint32_t, uint32_t*, int, int, int, int, int);
    static constexpr Fn kFns[3][2] = {{stretchedRows<Op::Add, false>, stretchedRows<Op::Add, true>},
                                      {stretchedRows<Op::Over, false>, stretchedRows<Op::Over, true>},
                                      {stretchedRows<Op::OutReverse, false>, stretchedRows<Op::OutReverse, true>}};
    kFns[static_cast<int>(op)][tinted](s, tx, d, ty, tint, dst, dstStride, x0, y0, x1, y1);
    return true;
}

// ------------------------------------------------------------------- column mix

namespace {
constexpr size_t kMaxMixedTexels = size_t(4) << 20;  // 32 MB of mixed rows at most

// Four 16-bit channels, b g r a from the low end, of texel c of `row` (0 outside).
inline uint64_t channels(const uint32_t* row, int c, int w, uint32_t fill) {
    if (c < 0 || c >= w) return 0;
    const uint32_t p = row[c] | fill;
    return uint64_t(p & 0xff) | (uint64_t((p >> 8) & 0xff) << 16) | (uint64_t((p >> 16) & 0xff) << 32) |
           (uint64_t(p >> 24) << 48);
}

#if defined(TW_X86)
// Texels at..at+3 of two mixed rows mixed down, as sixteen 16-bit channels in texel order.
TW_AVX2 inline __m256i mixDown4(const uint64_t* top, const uint64_t* bottom, int at, __m256i weights) {
    const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + at));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + at));
    const __m256i lo = _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(t, b), weights), 14);
    const __m256i hi = _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(t, b), weights), 14);
    return _mm256_packus_epi32(lo, hi);
}

// Target rows from two mixed rows: each channel (top·(128 − wy) + bottom·wy) / 2^14,
// eight pixels a step, then tinted and blended as the eight-pixel kernel does.
template <Op op, bool tinted>
TW_AVX2 void mixedRowAvx2(const uint64_t* top, const uint64_t* bottom, uint32_t wt, uint32_t wb, uint32_t tint,
                          int coverFrom, int coverTo, uint32_t* d, int n) {
    const __m256i weights = _mm256_set1_epi32(int(wt | (wb << 16)));
    const __m256i even = _mm256_set1_epi32(0x00ff00ff);
    const __m256i tintE = _mm256_set1_epi32(int(tint & 0x00ff00ffu)),
                  tintO = _mm256_set1_epi32(int((tint >> 8) & 0x00ff00ffu));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        // Texels i..i+3 and i+4..i+7 as 16-bit channels, packed to bytes in pixel order.
        const __m256i a16 = mixDown4(top, bottom, i, weights), b16 = mixDown4(top, bottom, i + 4, weights);
        __m256i src = _mm256_packus_epi16(a16, b16);
        src = _mm256_permute4x64_epi64(src, _MM_SHUFFLE(3, 1, 2, 0));
        if constexpr (tinted) {
            const __m256i pE = mulRound8(_mm256_and_si256(src, even), tintE);
            const __m256i pO = mulRound8(_mm256_and_si256(_mm256_srli_epi32(src, 8), even), tintO);
            src = _mm256_or_si256(pE, _mm256_slli_epi32(pO, 8));
        }
        put8<op>(src, reinterpret_cast<__m256i*>(d + i), i >= coverFrom && i + 8 <= coverTo);
    }
    for (; i < n; ++i) {
        uint32_t px = 0;
        for (int k = 0; k < 4; ++k) {
            const uint32_t tc = uint32_t(top[i] >> (16 * k)) & 0xffff, bc = uint32_t(bottom[i] >> (16 * k)) & 0xffff;
            px |= ((tc * wt + bc * wb) >> 14) << (8 * k);
        }
        blendInto<op, tinted>(px, tint, d[i]);
    }
}
#endif
}  // namespace

void ColumnMix::clear() {
    mixed_.clear();
    mixed_.shrink_to_fit();
    rows_ = n_ = 0;
}

bool ColumnMix::build(const Sampler& s, const pixman_transform_t& pt, int x0, int x1) {
    const int64_t a = pt.matrix[0][0], c = pt.matrix[0][1], tx = pt.matrix[0][2], b = pt.matrix[1][0];
    if (b != 0 || c != 0 || x1 <= x0 || s.w <= 0 || s.h <= 0) return false;
    if (size_t(x1 - x0) * size_t(s.h) > kMaxMixedTexels) return false;
    rows_ = s.h, x0_ = x0, n_ = x1 - x0;
    mixed_.resize(size_t(rows_) * n_);
    // The columns' sample points, exactly as pixman walks a row from its first pixel.
    const int64_t X = (int64_t(x0) << 16) + 0x8000;
    int64_t u = (a * X + tx * 65536 + 0x8000) >> 16;
    std::vector<int> col(n_);
    std::vector<uint32_t> wr(n_);
    inFrom_ = n_, inTo_ = 0;
    for (int i = 0; i < n_; ++i, u += a) {
        const int64_t su = u - 0x8000;
        col[i] = static_cast<int>(su >> 16);
        wr[i] = static_cast<uint32_t>(su >> 9) & 0x7f;
        const bool inside = col[i] >= 0 && (wr[i] == 0 ? col[i] < s.w : col[i] + 1 < s.w);
        if (inside) inFrom_ = std::min(inFrom_, i), inTo_ = i + 1;
    }
    opaque_ = s.opaque || s.fill == 0xff000000u;
    for (int r = 0; r < rows_; ++r) {
        const uint32_t* row = s.bits + static_cast<size_t>(r) * s.stride;
        uint64_t* out = mixed_.data() + static_cast<size_t>(r) * n_;
        for (int i = 0; i < n_; ++i) {
            // Each channel left·(128 − wx) + right·wx: at most 255·128, no carry between them.
            out[i] = channels(row, col[i], s.w, s.fill) * (128 - wr[i]) + channels(row, col[i] + 1, s.w, s.fill) * wr[i];
        }
    }
    return true;
}

void ColumnMix::blend(const pixman_transform_t& pt, uint32_t tint, Op op, uint32_t* dst, int dstStride, int y0,
                      int y1, int x0, int x1) const {
#if defined(TW_X86)
    if (n_ == 0 || !available(Kernel::Avx2)) return;
    // The built columns [from, to) that are drawn.
    const int from = std::clamp(x0 == INT_MIN ? 0 : x0 - x0_, 0, n_), to = std::clamp(x1 == INT_MAX ? n_ : x1 - x0_, 0, n_);
    if (from >= to) return;
    const int n = to - from;
    const int64_t d = pt.matrix[1][1], ty = pt.matrix[1][2];
    const bool tinted = tint != 0xffffffffu;
    for (int y = y0; y < y1; ++y) {
        const int64_t Y = (int64_t(y) << 16) + 0x8000;
        const int64_t sv = ((d * Y + ty * 65536 + 0x8000) >> 16) - 0x8000;
        const int iy = static_cast<int>(sv >> 16);
        const uint32_t wy = static_cast<uint32_t>(sv >> 9) & 0x7f;
        const bool hasTop = iy >= 0 && iy < rows_, hasBottom = iy + 1 >= 0 && iy + 1 < rows_;
        if (!hasTop && !hasBottom) continue;
        const uint32_t wt = hasTop ? 128 - wy : 0, wb = hasBottom ? wy : 0;
        const uint64_t* top = mixed_.data() + static_cast<size_t>(hasTop ? iy : iy + 1) * n_ + from;
        const uint64_t* bottom = mixed_.data() + static_cast<size_t>(hasBottom ? iy + 1 : iy) * n_ + from;
        // Opaque texels mixed in full weights inside the picture come out opaque.
        const bool covers = opaque_ && !tinted && wt + wb == 128;
        const int coverFrom = covers ? inFrom_ - from : n, coverTo = covers ? inTo_ - from : 0;
        uint32_t* row = dst + static_cast<size_t>(y) * dstStride + x0_ + from;
        switch (op) {
            case Op::Add:
                tinted ? mixedRowAvx2<Op::Add, true>(top, bottom, wt, wb, tint, coverFrom, coverTo, row, n)
                       : mixedRowAvx2<Op::Add, false>(top, bottom, wt, wb, tint, coverFrom, coverTo, row, n);
                break;
            case Op::Over:
                tinted ? mixedRowAvx2<Op::Over, true>(top, bottom, wt, wb, tint, coverFrom, coverTo, row, n)
                       : mixedRowAvx2<Op::Over, false>(top, bottom, wt, wb, tint, coverFrom, coverTo, row, n);
                break;
            case Op::OutReverse:
                tinted ? mixedRowAvx2<Op::OutReverse, true>(top, bottom, wt, wb, tint, coverFrom, coverTo, row, n)
                       : mixedRowAvx2<Op::OutReverse, false>(top, bottom, wt, wb, tint, coverFrom, coverTo, row, n);
                break;
        }
    }
#else
    (void)pt, (void)tint, (void)op, (void)dst, (void)dstStride, (void)y0, (void)y1, (void)x0, (void)x1;
#endif
}

}  // namespace tw::filtered
