// Textured triangle meshes for the software renderer. Triangles are gathered into runs
// that share one source mapping (a flat grid, the two halves of a rigid tile). A run that
// fills an upright rectangle is one pixman composite; the rest are filled a row at a time
// by pixel centres, so neighbouring pieces meet without a gap or a doubled seam. Blend
// pairs pixman has no operator for go through a one-bit coverage mask and the exact
// per-pixel blend.
#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/base/FloatClip.h"
#include "engine/render/FilteredBlend.h"
#include "engine/render/PixelBounds.h"
#include "engine/render/PixelMath.h"
#include "engine/render/PixmanRenderer.h"
#include "engine/render/Texture.h"

namespace tw {
namespace {

// Target pixels -> stored source pixels: x' = a x + c y + tx, y' = b x + d y + ty.
struct Map {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool near(const Map& o) const {
        constexpr double kLin = 1e-6, kShift = 1e-3;
        return std::fabs(a - o.a) < kLin && std::fabs(b - o.b) < kLin && std::fabs(c - o.c) < kLin &&
               std::fabs(d - o.d) < kLin && std::fabs(tx - o.tx) < kShift && std::fabs(ty - o.ty) < kShift;
    }
};

struct Corner {
    double x, y;
};

// A triangle worth drawing: it touches the target, and its corners stay where pixman's
// fixed point reaches (one far out of reach would overflow it; such a triangle is left
// out rather than drawn wrong).
bool onTarget(const Corner c[3], int w, int h) {
    double minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (int k = 1; k < 3; ++k) {
        minX = std::min(minX, c[k].x), maxX = std::max(maxX, c[k].x);
        minY = std::min(minY, c[k].y), maxY = std::max(maxY, c[k].y);
    }
    // Written so that a NaN fails every test.
    if (!(maxX > 0 && maxY > 0 && minX < w && minY < h)) return false;
    return pixels::fitsFixed(minX) && pixels::fitsFixed(maxX) && pixels::fitsFixed(minY) && pixels::fitsFixed(maxY);
}

// The mapping that takes the three target corners onto the three source corners;
// false for a triangle with no area.
bool solve(const Corner p[3], const Corner s[3], Map& out) {
    const double ux = p[1].x - p[0].x, uy = p[1].y - p[0].y, vx = p[2].x - p[0].x, vy = p[2].y - p[0].y;
    const double det = ux * vy - vx * uy;
    if (!(std::fabs(det) > 1e-9)) return false;
    const double sux = s[1].x - s[0].x, suy = s[1].y - s[0].y, svx = s[2].x - s[0].x, svy = s[2].y - s[0].y;
    // [a c; b d] * [u v] = [su sv]  =>  [a c; b d] = [su sv] * inverse([u v])
    const double i00 = vy / det, i01 = -vx / det, i10 = -uy / det, i11 = ux / det;
    out.a = sux * i00 + svx * i10;
    out.c = sux * i01 + svx * i11;
    out.b = suy * i00 + svy * i10;
    out.d = suy * i01 + svy * i11;
    out.tx = s[0].x - (out.a * p[0].x + out.c * p[0].y);
    out.ty = s[0].y - (out.b * p[0].x + out.d * p[0].y);
    return true;
}

// A mapping pixman's fixed point can hold. A triangle seen almost edge on (a flip at its
// quarter turn) maps a pixel across more texels than that; it covers next to no pixels
// and is left out.
bool fitsFixed(const Map& m) {
    return pixels::fitsFixed(m.a) && pixels::fitsFixed(m.b) && pixels::fitsFixed(m.c) && pixels::fitsFixed(m.d) &&
           pixels::fitsFixed(m.tx) && pixels::fitsFixed(m.ty);
}

pixman_transform_t toPixman(const Map& m) {
    pixman_transform_t t;
    t.matrix[0][0] = clipFixed(m.a);
    t.matrix[0][1] = clipFixed(m.c);
    t.matrix[0][2] = clipFixed(m.tx);
    t.matrix[1][0] = clipFixed(m.b);
    t.matrix[1][1] = clipFixed(m.d);
    t.matrix[1][2] = clipFixed(m.ty);
    t.matrix[2][0] = 0;
    t.matrix[2][1] = 0;
    t.matrix[2][2] = pixman_fixed_1;
    return t;
}

// The pieces a run does not fill as an upright rectangle are drawn here, a row at a time:
// each pixel whose centre lies in a triangle (left and top edges in, right and bottom
// edges out, each edge worked out from its two ends in one fixed order) is sampled from
// the source, bilinearly, and blended. Neighbouring triangles thus share every edge
// pixel exactly once, and nothing outside a triangle is fetched at all.
struct Blit {
    const uint32_t* src;
    int srcW, srcH, srcStride;  // stride in pixels
    uint32_t* dst;
    int dstW, dstH, dstStride;
    // Pixels outside [clipX0, dstW) x [clipY0, dstH) are left alone.
    int clipX0 = 0, clipY0 = 0;
    Map map;
    bool nearest;
    unsigned tint[4];  // premultiplied r, g, b, a in 0..256 (256: unchanged)
    pixman_op_t op;
};

inline uint32_t texel(const Blit& b, int x, int y) {
    if (x < 0 || y < 0 || x >= b.srcW || y >= b.srcH) return 0;
    return b.src[static_cast<size_t>(y) * b.srcStride + x];
}

inline uint32_t lerpPixel(uint32_t p, uint32_t q, unsigned w) {  // w in 0..256 towards q
    const uint32_t rbP = p & 0x00ff00ffu, agP = (p >> 8) & 0x00ff00ffu;
    const uint32_t rbQ = q & 0x00ff00ffu, agQ = (q >> 8) & 0x00ff00ffu;
    const uint32_t rb = ((rbP * (256 - w) + rbQ * w) >> 8) & 0x00ff00ffu;
    const uint32_t ag = ((agP * (256 - w) + agQ * w) >> 8) & 0x00ff00ffu;
    return rb | (ag << 8);
}

inline uint32_t tinted(uint32_t s, const unsigned t[4]) {
    return (((s >> 16 & 0xff) * t[0] >> 8) << 16) | (((s >> 8 & 0xff) * t[1] >> 8) << 8) | ((s & 0xff) * t[2] >> 8) |
           (((s >> 24) * t[3] >> 8) << 24);
}

inline void blendPixel(pixman_op_t op, uint32_t s, uint32_t& d) {
    const unsigned sa = s >> 24;
    if (op == PIXMAN_OP_ADD) {
        uint32_t out = 0;
        for (int k = 0; k < 32; k += 8) out |= std::min(255u, ((s >> k) & 0xff) + ((d >> k) & 0xff)) << k;
        d = out;
    } else if (op == PIXMAN_OP_OUT_REVERSE) {
        d = lerpPixel(d, 0, sa + (sa >> 7));
    } else if (sa == 255) {
        d = s;
    } else if (sa != 0) {
        d = s + lerpPixel(d, 0, sa + (sa >> 7));
    }
}

// The tint as one step per channel pair where red and blue share a factor (every grey
// and white tint does); bit for bit the same products as `tinted`.
inline uint32_t tintedPairs(uint32_t s, const unsigned t[4]) {
    return ((((s & 0x00ff00ffu) * t[0]) >> 8) & 0x00ff00ffu) | ((((s >> 8) & 0xff) * t[1] >> 8) << 8) |
           (((s >> 24) * t[3] >> 8) << 24);
}

#if defined(__x86_64__) || defined(__i386__)
#define TW_AVX2 __attribute__((target("avx2")))
TW_AVX2 inline __m256i twice(__m256i x) { return _mm256_or_si256(x, _mm256_slli_epi32(x, 16)); }
// Blue and red of each pixel, then green and alpha, as 16-bit lanes.
TW_AVX2 inline __m256i evenOf(__m256i p) { return _mm256_and_si256(p, _mm256_set1_epi32(0x00ff00ff)); }
TW_AVX2 inline __m256i oddOf(__m256i p) { return evenOf(_mm256_srli_epi32(p, 8)); }
// (p·(256 - w) + q·w) / 256 in 16-bit lanes (nothing carries: 255 x 256 fits).
TW_AVX2 inline __m256i lerp16(__m256i p, __m256i q, __m256i w, __m256i iw) {
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(p, iw), _mm256_mullo_epi16(q, w)), 8);
}

// blendSpanAs eight pixels a step, bit for bit: each 32-bit lane is one pixel, its
// channels split into blue and red (bits 0 and 16) and green and alpha (the same, shifted
// down by 8). Starts at sample point (U, V), 16.16 (half a texel back when filtered);
// returns how many pixels it did, a multiple of eight; the rest is the caller's.
template <bool nearest, bool tint, pixman_op_t op>
TW_AVX2 int blendSpanEight(const Blit& b, uint32_t* row, int64_t U, int64_t V, int64_t dU, int64_t dV, int n) {
    constexpr int64_t kLimit = int64_t(1) << 30;
    const int groups = n / 8;
    auto fits = [&](int64_t start, int64_t step) {
        return std::llabs(step) < (int64_t(1) << 26) && std::llabs(start) < kLimit &&
               std::llabs(start + step * groups * 8) < kLimit;
    };
    if (groups == 0 || !fits(U, dU) || !fits(V, dV) || b.srcW >= (1 << 14) || b.srcH >= (1 << 14)) return 0;
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i Us = _mm256_add_epi32(_mm256_set1_epi32(int(U)), _mm256_mullo_epi32(lane, _mm256_set1_epi32(int(dU))));
    __m256i Vs = _mm256_add_epi32(_mm256_set1_epi32(int(V)), _mm256_mullo_epi32(lane, _mm256_set1_epi32(int(dV))));
    const __m256i stepU = _mm256_set1_epi32(int(dU * 8)), stepV = _mm256_set1_epi32(int(dV * 8));
    const __m256i minus1 = _mm256_set1_epi32(-1), W = _mm256_set1_epi32(b.srcW), H = _mm256_set1_epi32(b.srcH);
    const __m256i W1 = _mm256_set1_epi32(b.srcW - 1), H1 = _mm256_set1_epi32(b.srcH - 1);
    const __m256i stride = _mm256_set1_epi32(b.srcStride), byte = _mm256_set1_epi32(0xff);
    const __m256i c256 = _mm256_set1_epi32(256), zero = _mm256_setzero_si256();
    // b.tint is r, g, b, a: blue and red go with the even lanes, green and alpha the odd.
    const __m256i tintE = _mm256_set1_epi32(int(b.tint[2] | (b.tint[0] << 16)));
    const __m256i tintO = _mm256_set1_epi32(int(b.tint[1] | (b.tint[3] << 16)));
    const int* src = reinterpret_cast<const int*>(b.src);
    for (int g = 0; g < groups; ++g, Us = _mm256_add_epi32(Us, stepU), Vs = _mm256_add_epi32(Vs, stepV)) {
        const __m256i ix = _mm256_srai_epi32(Us, 16), iy = _mm256_srai_epi32(Vs, 16);
        // Texels outside the source read as transparent, and are not read at all.
        const __m256i left = _mm256_and_si256(_mm256_cmpgt_epi32(ix, minus1), _mm256_cmpgt_epi32(W, ix));
        const __m256i upper = _mm256_and_si256(_mm256_cmpgt_epi32(iy, minus1), _mm256_cmpgt_epi32(H, iy));
        const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(iy, stride), ix);
        const __m256i t00 = _mm256_mask_i32gather_epi32(zero, src, at, _mm256_and_si256(left, upper), 4);
        __m256i sE, sO;
        if constexpr (nearest) {
            sE = evenOf(t00), sO = oddOf(t00);
        } else {
            const __m256i right =
                _mm256_and_si256(_mm256_cmpgt_epi32(ix, _mm256_set1_epi32(-2)), _mm256_cmpgt_epi32(W1, ix));
            const __m256i lower =
                _mm256_and_si256(_mm256_cmpgt_epi32(iy, _mm256_set1_epi32(-2)), _mm256_cmpgt_epi32(H1, iy));
            const __m256i t01 = _mm256_mask_i32gather_epi32(zero, src + 1, at, _mm256_and_si256(right, upper), 4);
            const __m256i t10 =
                _mm256_mask_i32gather_epi32(zero, src + b.srcStride, at, _mm256_and_si256(left, lower), 4);
            const __m256i t11 =
                _mm256_mask_i32gather_epi32(zero, src + b.srcStride + 1, at, _mm256_and_si256(right, lower), 4);
            const __m256i fx = _mm256_and_si256(_mm256_srli_epi32(Us, 8), byte);
            const __m256i fy = _mm256_and_si256(_mm256_srli_epi32(Vs, 8), byte);
            const __m256i fx16 = twice(fx), ifx16 = twice(_mm256_sub_epi32(c256, fx));
            const __m256i fy16 = twice(fy), ify16 = twice(_mm256_sub_epi32(c256, fy));
            sE = lerp16(lerp16(evenOf(t00), evenOf(t01), fx16, ifx16), lerp16(evenOf(t10), evenOf(t11), fx16, ifx16),
                        fy16, ify16);
            sO = lerp16(lerp16(oddOf(t00), oddOf(t01), fx16, ifx16), lerp16(oddOf(t10), oddOf(t11), fx16, ifx16),
                        fy16, ify16);
        }
        if constexpr (tint) {
            sE = _mm256_srli_epi16(_mm256_mullo_epi16(sE, tintE), 8);
            sO = _mm256_srli_epi16(_mm256_mullo_epi16(sO, tintO), 8);
        }
        const __m256i s = _mm256_or_si256(sE, _mm256_slli_epi32(sO, 8));
        __m256i* to = reinterpret_cast<__m256i*>(row + g * 8);
        const __m256i d = _mm256_loadu_si256(to);
        __m256i out;
        if constexpr (op == PIXMAN_OP_ADD) {
            out = _mm256_adds_epu8(s, d);
        } else {
            // What is left of the target: d·(256 - w) / 256 with w = sa + sa / 128.
            const __m256i sa = _mm256_srli_epi32(sO, 16);
            const __m256i iw = twice(_mm256_sub_epi32(c256, _mm256_add_epi32(sa, _mm256_srli_epi32(sa, 7))));
            const __m256i kept = _mm256_or_si256(_mm256_srli_epi16(_mm256_mullo_epi16(evenOf(d), iw), 8),
                                                 _mm256_slli_epi32(_mm256_srli_epi16(_mm256_mullo_epi16(oddOf(d), iw), 8), 8));
            if constexpr (op == PIXMAN_OP_OUT_REVERSE) {
                out = kept;
            } else {
                // "Over" adds the two words as they are, and a transparent sample keeps the target.
                out = _mm256_blendv_epi8(_mm256_add_epi32(s, kept), d, _mm256_cmpeq_epi32(sa, zero));
            }
        }
        _mm256_storeu_si256(to, out);
    }
    return groups * 8;
}
#endif

template <bool nearest, bool tint, bool pairedTint, pixman_op_t op>
void blendSpanAs(const Blit& b, uint32_t* row, double u, double v, int xa, int xb) {
    auto shade = [&](uint32_t s) {
        if constexpr (!tint) return s;
        else if constexpr (pairedTint) return tintedPairs(s, b.tint);
        else return tinted(s, b.tint);
    };
    auto put = [&](uint32_t s, uint32_t& d) {
        if constexpr (op == PIXMAN_OP_OVER) {
            // Written out for "over": the common opaque page needs no read of the target.
            const unsigned sa = s >> 24;
            if (sa == 255) d = s;
            else if (sa != 0) d = s + lerpPixel(d, 0, sa + (sa >> 7));
        } else {
            blendPixel(op, s, d);
        }
    };
    // 16.16 fixed point from here on, the sample point half a texel back for filtering.
    int64_t U = clipRound((nearest ? u : u - 0.5) * 65536), V = clipRound((nearest ? v : v - 0.5) * 65536);
    const int64_t dU = clipRound(b.map.a * 65536), dV = clipRound(b.map.b * 65536);
#if defined(TW_AVX2)
    if (xb - xa >= 8 && filtered::best() == filtered::Kernel::Avx2) {
        const int done = blendSpanEight<nearest, tint, op>(b, row + xa, U, V, dU, dV, xb - xa);
        xa += done, U += dU * done, V += dV * done;
    }
#endif
    const uint32_t* const src = b.src;
    const size_t stride = static_cast<size_t>(b.srcStride);
    const unsigned lastX = static_cast<unsigned>(b.srcW - 1), lastY = static_cast<unsigned>(b.srcH - 1);
    for (int x = xa; x < xb; ++x, U += dU, V += dV) {
        const int ix = static_cast<int>(U >> 16), iy = static_cast<int>(V >> 16);
        uint32_t s;
        if constexpr (nearest) {
            s = static_cast<unsigned>(ix) <= lastX && static_cast<unsigned>(iy) <= lastY
                    ? src[static_cast<size_t>(iy) * stride + ix]
                    : 0;
        } else {
            const unsigned fx = static_cast<unsigned>((U >> 8) & 0xff), fy = static_cast<unsigned>((V >> 8) & 0xff);
            uint32_t t00, t01, t10, t11;
            if (static_cast<unsigned>(ix) < lastX && static_cast<unsigned>(iy) < lastY) {
                const uint32_t* p = src + static_cast<size_t>(iy) * stride + ix;
                t00 = p[0], t01 = p[1], t10 = p[stride], t11 = p[stride + 1];
            } else {
                t00 = texel(b, ix, iy), t01 = texel(b, ix + 1, iy), t10 = texel(b, ix, iy + 1), t11 = texel(b, ix + 1, iy + 1);
            }
#if defined(__SSE2__)
            // lerpPixel's sums in 16-bit lanes, both rows at once: no lane can carry, as
            // 255 x 256 fits, so the truncations fall exactly where the scalar ones do.
            const __m128i zero = _mm_setzero_si128();
            const __m128i left = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(t00)), _mm_cvtsi32_si128(int(t10))), zero);
            const __m128i right = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(t01)), _mm_cvtsi32_si128(int(t11))), zero);
            const __m128i rows = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(left, _mm_set1_epi16(short(256 - fx))),
                                                              _mm_mullo_epi16(right, _mm_set1_epi16(short(fx)))), 8);
            const __m128i mixed = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(rows, _mm_set1_epi16(short(256 - fy))),
                                                               _mm_mullo_epi16(_mm_srli_si128(rows, 8), _mm_set1_epi16(short(fy)))), 8);
            s = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(mixed, mixed)));
#else
            s = lerpPixel(lerpPixel(t00, t01, fx), lerpPixel(t10, t11, fx), fy);
#endif
        }
        put(shade(s), row[x]);
    }
}

template <bool nearest, bool tint, bool pairedTint>
void blendSpanTinted(const Blit& b, uint32_t* row, double u, double v, int xa, int xb) {
    switch (b.op) {
        case PIXMAN_OP_ADD: return blendSpanAs<nearest, tint, pairedTint, PIXMAN_OP_ADD>(b, row, u, v, xa, xb);
        case PIXMAN_OP_OUT_REVERSE:
            return blendSpanAs<nearest, tint, pairedTint, PIXMAN_OP_OUT_REVERSE>(b, row, u, v, xa, xb);
        default: return blendSpanAs<nearest, tint, pairedTint, PIXMAN_OP_OVER>(b, row, u, v, xa, xb);
    }
}

template <bool nearest>
void blendSpanSampled(const Blit& b, uint32_t* row, double u, double v, int xa, int xb) {
    const bool tint = b.tint[0] != 256 || b.tint[1] != 256 || b.tint[2] != 256 || b.tint[3] != 256;
    if (!tint) return blendSpanTinted<nearest, false, false>(b, row, u, v, xa, xb);
    if (b.tint[0] == b.tint[2]) return blendSpanTinted<nearest, true, true>(b, row, u, v, xa, xb);
    blendSpanTinted<nearest, true, false>(b, row, u, v, xa, xb);
}

inline void blendSpan(const Blit& b, int y, int xa, int xb) {
    uint32_t* row = b.dst + static_cast<size_t>(y) * b.dstStride;
    const bool tint = b.tint[0] != 256 || b.tint[1] != 256 || b.tint[2] != 256 || b.tint[3] != 256;
    const double py = y + 0.5;
    const double u = b.map.a * (xa + 0.5) + b.map.c * py + b.map.tx;
    const double v = b.map.b * (xa + 0.5) + b.map.d * py + b.map.ty;
    if (b.nearest && b.map.a == 1 && b.map.b == 0) {
        // A shifted copy: straight along one source row.
        const int sy = clipInt(std::floor(v)), sx0 = clipInt(std::floor(u));
        if (sy < 0 || sy >= b.srcH) return;
        const uint32_t* srow = b.src + static_cast<size_t>(sy) * b.srcStride;
        const int from = std::max(xa, xa - sx0), to = std::min(xb, xa + (b.srcW - sx0));
        for (int x = from; x < to; ++x) {
            const uint32_t s = srow[sx0 + (x - xa)];
            blendPixel(b.op, tint ? tinted(s, b.tint) : s, row[x]);
        }
        return;
    }
    if (b.nearest)
        blendSpanSampled<true>(b, row, u, v, xa, xb);
    else
        blendSpanSampled<false>(b, row, u, v, xa, xb);
}

void rasterize(const Blit& b, const Corner tri[3]) {
    // Corners by height; the long edge runs from the first to the last.
    Corner c[3] = {tri[0], tri[1], tri[2]};
    std::sort(c, c + 3, [](const Corner& p, const Corner& q) { return p.y < q.y || (p.y == q.y && p.x < q.x); });
    auto edgeX = [](const Corner& p, const Corner& q, double y) { return p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y); };
    const int yStart = std::max(b.clipY0, clipInt(std::ceil(c[0].y - 0.5)));
    const int yEnd = std::min(b.dstH, clipInt(std::ceil(c[2].y - 0.5)));
    for (int y = yStart; y < yEnd; ++y) {
        const double yc = y + 0.5;
        const double xLong = edgeX(c[0], c[2], yc);
        const double xShort = yc < c[1].y ? edgeX(c[0], c[1], yc) : edgeX(c[1], c[2], yc);
        const double xl = std::min(xLong, xShort), xr = std::max(xLong, xShort);
        const int xa = std::max(b.clipX0, clipInt(std::ceil(xl - 0.5)));
        const int xb = std::min(b.dstW, clipInt(std::ceil(xr - 0.5)));
        if (xa < xb) blendSpan(b, y, xa, xb);
    }
}

// How a mesh's blend pair is drawn: by one of pixman's operators, or (`exact`) through
// the coverage mask and the per-pixel blend.
struct MeshBlend {
    BlendFunc blend;
    pixman_op_t op = PIXMAN_OP_OVER;
    bool exact = false;
    bool drawsNothing = false;
};

MeshBlend chooseBlend(const TriangleMesh& mesh, bool allChannels) {
    MeshBlend m;
    m.blend = mesh.blend;
    // Premultiplied textures: the straight-alpha pair means "over" here, as for quads.
    if (m.blend == BlendFunc{gl::SRC_ALPHA, gl::ONE_MINUS_SRC_ALPHA}) m.blend = {gl::ONE, gl::ONE_MINUS_SRC_ALPHA};
    if (m.blend == BlendFunc{gl::ZERO, gl::ONE} && allChannels) {
        m.drawsNothing = true;
        return m;
    }
    bool known = allChannels;
    if (m.blend == BlendFunc{gl::ONE, gl::ONE_MINUS_SRC_ALPHA})
        m.op = PIXMAN_OP_OVER;
    else if (m.blend == BlendFunc{gl::ZERO, gl::ONE_MINUS_SRC_ALPHA})
        m.op = PIXMAN_OP_OUT_REVERSE;
    else if (m.blend == BlendFunc{gl::ONE, gl::ONE})
        m.op = PIXMAN_OP_ADD;
    else
        known = false;
    m.exact = !known;
    m.drawsNothing = known && mesh.opacity == 0;
    return m;
}

// The mesh's triangles in target pixels and stored source pixels.
struct MeshGeometry {
    const TriangleMesh& mesh;
    double pa, pb, pc, pd, ptx, pty;  // window points -> target pixels
    double ssx, ssy;                  // texture pixels -> stored pixels

    MeshGeometry(const TriangleMesh& m, const AffineTransform& P, Vec2 storage)
        : mesh(m), pa(P.a), pb(P.b), pc(P.c), pd(P.d), ptx(P.tx), pty(P.ty), ssx(storage.x), ssy(storage.y) {}

    void corners(size_t tri, Corner dst[3], Corner src[3]) const {
        for (int k = 0; k < 3; ++k) {
            const MeshVertex& v = mesh.vertices[tri * 3 + k];
            dst[k] = {pa * v.position.x + pc * v.position.y + ptx, pb * v.position.x + pd * v.position.y + pty};
            src[k] = {v.source.x * ssx, v.source.y * ssy};
        }
    }
    uint8_t opacity(size_t tri) const {
        return mesh.triangleOpacity ? pixel::mul255(mesh.opacity, mesh.triangleOpacity[tri]) : mesh.opacity;
    }
};

// Triangles in a row that share one source mapping and one opacity: drawn as one piece.
struct MeshRun {
    Map map;
    uint8_t alpha = 255;
    double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;  // target pixels
};

// Collects into `out` the run that starts at triangle `first` (whose mapping and opacity
// `run` already holds) and grows its bounds; returns the first triangle after the run.
// A triangle off a w x h target ends the run.
size_t gatherRun(const MeshGeometry& g, size_t first, int w, int h, MeshRun& run,
                 std::vector<pixman_triangle_t>& out) {
    out.clear();
    const size_t n = g.mesh.triangleCount;
    size_t j = first;
    for (; j < n; ++j) {
        Corner d2[3], s2[3];
        g.corners(j, d2, s2);
        if (!onTarget(d2, w, h)) break;
        if (j > first) {
            Map m2;
            if (!solve(d2, s2, m2) || !m2.near(run.map) || g.opacity(j) != run.alpha) break;
        }
        pixman_triangle_t tri;
        tri.p1 = {clipFixed(d2[0].x), clipFixed(d2[0].y)};
        tri.p2 = {clipFixed(d2[1].x), clipFixed(d2[1].y)};
        tri.p3 = {clipFixed(d2[2].x), clipFixed(d2[2].y)};
        out.push_back(tri);
        for (const Corner& c : d2) {
            run.minX = std::min(run.minX, c.x), run.maxX = std::max(run.maxX, c.x);
            run.minY = std::min(run.minY, c.y), run.maxY = std::max(run.maxY, c.y);
        }
    }
    return j;
}

// A pure shift lands on whole pixels (a tile or strip at rest copies 1:1); half a pixel
// of a moving piece is not worth blurring the whole of it.
bool isUnitMap(const Map& m) {
    return std::fabs(m.a - 1) < 1e-6 && std::fabs(m.d - 1) < 1e-6 && std::fabs(m.b) < 1e-6 && std::fabs(m.c) < 1e-6;
}

// Whether the run's triangles together fill its upright bounding rectangle (a tile, a
// strip, a bar, a grid at rest): then it needs no coverage mask.
bool fillsUprightRect(const MeshRun& run, const std::vector<pixman_triangle_t>& tris) {
    double area = 0;
    for (const pixman_triangle_t& tr : tris) {
        const double ax = pixman_fixed_to_double(tr.p2.x - tr.p1.x), ay = pixman_fixed_to_double(tr.p2.y - tr.p1.y);
        const double bx = pixman_fixed_to_double(tr.p3.x - tr.p1.x), by = pixman_fixed_to_double(tr.p3.y - tr.p1.y);
        area += std::fabs(ax * by - bx * ay) / 2;
    }
    const double boxArea = (run.maxX - run.minX) * (run.maxY - run.minY);
    const bool upright = std::fabs(run.map.b) < 1e-9 && std::fabs(run.map.c) < 1e-9;
    return upright && std::fabs(area - boxArea) <= 1e-3 * boxArea + 0.25;
}

// An upright rectangle of the run in one composite: the pixels whose centres it covers,
// as quads are drawn.
struct RectBlit {
    pixman_op_t op;
    pixman_image_t* src;
    pixman_image_t* tint;  // null: no tint and full opacity
    bool componentAlpha;
    pixman_image_t* scratch;
    pixman_image_t* target;
    int X0, Y0, W, H;  // the pixels it may touch: [X0, W) x [Y0, H)

    void operator()(double ax0, double ay0, double ax1, double ay1) const {
        const int rx0 = std::max(X0, clipInt(std::ceil(ax0 - 0.5)));
        const int rx1 = std::min(W, clipInt(std::ceil(ax1 - 0.5)));
        const int ry0 = std::max(Y0, clipInt(std::ceil(ay0 - 0.5)));
        const int ry1 = std::min(H, clipInt(std::ceil(ay1 - 0.5)));
        if (rx0 >= rx1 || ry0 >= ry1) return;
        const int rw = rx1 - rx0, rh = ry1 - ry0;
        if (!tint || (op == PIXMAN_OP_ADD && componentAlpha) || !componentAlpha) {
            // A plain opacity (or any tint under "add", which touches no destination
            // share) goes in one composite.
            pixman_image_composite32(op, src, tint, target, rx0, ry0, 0, 0, rx0, ry0, rw, rh);
        } else {
            pixman_image_composite32(PIXMAN_OP_SRC, src, tint, scratch, rx0, ry0, 0, 0, rx0, ry0, rw, rh);
            pixman_image_composite32(op, scratch, nullptr, target, rx0, ry0, 0, 0, rx0, ry0, rw, rh);
        }
    }
};

// What a run is filled from a row at a time: the stored source, the target, the
// mapping between them and the tint, each channel in 0..256.
Blit rowBlit(const Texture& tex, RenderTarget& t, const PixelBox& box, const Map& map, bool nearest,
             uint8_t alpha, Color3B color, pixman_op_t op) {
    Blit b;
    b.src = reinterpret_cast<const uint32_t*>(pixman_image_get_data(tex.storedImage()));
    b.srcW = tex.storedWidth(), b.srcH = tex.storedHeight();
    b.srcStride = pixman_image_get_stride(tex.storedImage()) / 4;
    b.dst = t.pixels();
    b.dstW = box.x1, b.dstH = box.y1, b.dstStride = t.strideBytes() / 4;
    b.clipX0 = box.x0, b.clipY0 = box.y0;
    b.map = map;
    b.nearest = nearest;
    const unsigned a = alpha;
    auto scale = [](unsigned v) { return v + (v >> 7); };  // 0..255 -> 0..256
    b.tint[3] = scale(a);
    b.tint[0] = scale(pixel::mul255(color.r, a));
    b.tint[1] = scale(pixel::mul255(color.g, a));
    b.tint[2] = scale(pixel::mul255(color.b, a));
    b.op = op;
    return b;
}

void cornersOf(const pixman_triangle_t& tr, Corner c[3]) {
    c[0] = {pixman_fixed_to_double(tr.p1.x), pixman_fixed_to_double(tr.p1.y)};
    c[1] = {pixman_fixed_to_double(tr.p2.x), pixman_fixed_to_double(tr.p2.y)};
    c[2] = {pixman_fixed_to_double(tr.p3.x), pixman_fixed_to_double(tr.p3.y)};
}

// A run under one of pixman's operators, triangle by triangle a row at a time, except
// where two triangles make an upright rectangle: those take pixman's fast path, and
// rectangles side by side in one row (the flat cells of a grid) go as one composite.
void drawRunByRows(const Blit& b, const RectBlit& blitRect, const std::vector<pixman_triangle_t>& tris,
                   bool upright) {
    bool pending = false;
    double px0 = 0, py0 = 0, px1 = 0, py1 = 0;
    auto flush = [&] {
        if (pending) blitRect(px0, py0, px1, py1);
        pending = false;
    };
    for (size_t k = 0; k < tris.size();) {
        Corner c[3], e[3];
        cornersOf(tris[k], c);
        if (upright && k + 1 < tris.size()) {
            cornersOf(tris[k + 1], e);
            double bx0 = 1e30, by0 = 1e30, bx1 = -1e30, by1 = -1e30, pair = 0;
            for (const Corner* tri : {c, e}) {
                pair += std::fabs((tri[1].x - tri[0].x) * (tri[2].y - tri[0].y) -
                                  (tri[2].x - tri[0].x) * (tri[1].y - tri[0].y)) / 2;
                for (int q = 0; q < 3; ++q)
                    bx0 = std::min(bx0, tri[q].x), bx1 = std::max(bx1, tri[q].x), by0 = std::min(by0, tri[q].y),
                    by1 = std::max(by1, tri[q].y);
            }
            const double box = (bx1 - bx0) * (by1 - by0);
            if (std::fabs(pair - box) <= 1e-3 * box + 0.25) {
                if (pending && bx0 == px1 && by0 == py0 && by1 == py1) {
                    px1 = bx1;
                } else {
                    flush();
                    pending = true, px0 = bx0, py0 = by0, px1 = bx1, py1 = by1;
                }
                k += 2;
                continue;
            }
        }
        flush();
        rasterize(b, c);
        ++k;
    }
    flush();
}

// Any other blend pair or colour mask: the run's coverage as a one-bit mask, the tinted
// source composed into the scratch image, then every covered pixel blended exactly and
// written through the colour mask (`keep`: the bits left as they were).
void drawRunExact(const BlendFunc& blend, uint32_t keep, pixman_image_t* src, pixman_image_t* tint,
                  pixman_image_t* mask, pixman_image_t* scratch, RenderTarget& t,
                  const std::vector<pixman_triangle_t>& tris, int x0, int y0, int x1, int y1) {
    uint32_t* maskBits = reinterpret_cast<uint32_t*>(pixman_image_get_data(mask));
    const int maskStride = pixman_image_get_stride(mask) / 4;
    const int w0 = x0 >> 5, w1 = (x1 + 31) >> 5;
    for (int y = y0; y < y1; ++y)
        std::memset(maskBits + static_cast<size_t>(y) * maskStride + w0, 0, static_cast<size_t>(w1 - w0) * 4);
    pixman_add_triangles(mask, 0, 0, static_cast<int>(tris.size()), tris.data());
    const int w = x1 - x0, h = y1 - y0;
    pixman_image_composite32(PIXMAN_OP_SRC, src, tint, scratch, x0, y0, 0, 0, x0, y0, w, h);
    const int sstride = pixman_image_get_stride(scratch) / 4, dstride = t.strideBytes() / 4;
    const uint32_t* sbits = reinterpret_cast<const uint32_t*>(pixman_image_get_data(scratch));
    uint32_t* dbits = t.pixels();
    for (int y = y0; y < y1; ++y) {
        const uint32_t* mrow = maskBits + static_cast<size_t>(y) * maskStride;
        for (int x = x0; x < x1; ++x) {
            if (!((mrow[x >> 5] >> (x & 31)) & 1u)) continue;
            const uint32_t spx = sbits[static_cast<size_t>(y) * sstride + x];
            uint32_t& dp = dbits[static_cast<size_t>(y) * dstride + x];
            dp = (dp & keep) | (pixel::blendExact(blend, spx, dp) & ~keep);
        }
    }
}

}  // namespace

void PixmanRenderer::ensureTriangleMask(int w, int h) {
    if (triangleMask_ && pixman_image_get_width(triangleMask_) >= w && pixman_image_get_height(triangleMask_) >= h)
        return;
    const int mw = std::max(w, triangleMask_ ? pixman_image_get_width(triangleMask_) : 0);
    const int mh = std::max(h, triangleMask_ ? pixman_image_get_height(triangleMask_) : 0);
    if (triangleMask_) pixman_image_unref(triangleMask_);
    triangleMask_ = pixman_image_create_bits(PIXMAN_a1, mw, mh, nullptr, 0);
}

void PixmanRenderer::drawTriangles(const TriangleMesh& mesh) {
    if (!mesh.texture || !mesh.vertices || mesh.triangleCount == 0) return;
    RenderTarget& t = currentTarget();
    const MeshBlend how = chooseBlend(mesh, writeR_ && writeG_ && writeB_ && writeA_);
    if (how.drawsNothing) return;

    const Texture& tex = *mesh.texture;
    if (tex.isWrapping()) tex.settle();
    pixman_image_t* src = tex.view(0, 0, tex.storedWidth(), tex.storedHeight(), true);
    if (!src) return;
    ensureTriangleMask(t.width(), t.height());
    ensureScratch(t.width(), t.height());
    const MeshGeometry geometry(mesh, t.pointsToPixels(), tex.storageScale());
    const int W = t.width(), H = t.height();
    const PixelBox box = drawable(t);

    size_t i = 0;
    const size_t n = mesh.triangleCount;
    while (i < n) {
        MeshRun run;
        Corner dst[3], sp[3];
        geometry.corners(i, dst, sp);
        run.alpha = geometry.opacity(i);
        if (!onTarget(dst, W, H) || !solve(dst, sp, run.map) || !fitsFixed(run.map) || (!how.exact && run.alpha == 0)) {
            ++i;
            continue;
        }
        i = gatherRun(geometry, i, W, H, run, triangles_);
        const int x0 = std::max(box.x0, clipInt(std::floor(run.minX)));
        const int y0 = std::max(box.y0, clipInt(std::floor(run.minY)));
        const int x1 = std::min(box.x1, clipInt(std::ceil(run.maxX)) + 1);
        const int y1 = std::min(box.y1, clipInt(std::ceil(run.maxY)) + 1);
        if (x0 >= x1 || y0 >= y1) continue;
        // A run writes within its box; gaps between its triangles are not taken off.
        noteDrawn(x0, y0, x1, y1);

        const bool unit = isUnitMap(run.map);
        const Map snapped = unit ? Map{1, 0, 0, 1, std::round(run.map.tx), std::round(run.map.ty)} : run.map;
        pixman_transform_t pt = toPixman(snapped);
        pixman_image_set_transform(src, &pt);
        pixman_image_set_filter(src, unit || !mesh.smooth ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr, 0);

        Quad tint;
        tint.color = mesh.color;
        tint.opacity = run.alpha;
        bool componentAlpha = false;
        pixman_image_t* tintImg = tintMask(tint, componentAlpha);
        const RectBlit blitRect{how.op, src, tintImg, componentAlpha, scratch_, t.image(), box.x0, box.y0, box.x1, box.y1};

        if (!how.exact && fillsUprightRect(run, triangles_)) {
            blitRect(run.minX, run.minY, run.maxX, run.maxY);
        } else if (!how.exact) {
            drawRunByRows(rowBlit(tex, t, box, snapped, unit || !mesh.smooth, run.alpha, mesh.color, how.op), blitRect,
                          triangles_, std::fabs(run.map.b) < 1e-9 && std::fabs(run.map.c) < 1e-9);
        } else {
            const uint32_t keep = (writeR_ ? 0u : 0x00ff0000u) | (writeG_ ? 0u : 0x0000ff00u) |
                                  (writeB_ ? 0u : 0x000000ffu) | (writeA_ ? 0u : 0xff000000u);
            drawRunExact(how.blend, keep, src, tintImg, triangleMask_, scratch_, t, triangles_, x0, y0, x1, y1);
        }
    }
}

}  // namespace tw
