#pragma once
// A textured quad sampled bilinearly through an affine mapping, tinted and blended into
// a target in one pass, with pixman's own arithmetic: what a tinting composite into a
// scratch image and the blending composite after it do, pixel for pixel, without their
// setup or the trip through scratch. Batches of small turned quads (particles) are drawn
// this way.
//
// Three interchangeable kernels give the same bits: a portable one, one that works a
// pixel at a time in SSE2 lanes, and one that works eight pixels at a time in AVX2 lanes
// (picked at run time where the processor has it). The mesh spans follow the same pick.
#include <pixman.h>

#include <cstddef>
#include <climits>
#include <cstdint>
#include <vector>

namespace tw::filtered {

// A view of stored pixels, outside of which everything reads as transparent.
struct Sampler {
    const uint32_t* bits;  // the view's first pixel
    int stride;            // in pixels
    int w, h;
    uint32_t fill;  // or-ed into every texel (opaque formats keep no alpha)
    // One texel past each edge of the view may be read (its value is never used): the
    // eight-pixel kernel needs this, and draws pixel by pixel without it.
    bool margin = false;
    // Every texel of the view is opaque (or the format keeps no alpha).
    bool opaque = false;
};

enum class Op { Add, Over, OutReverse };
enum class Kernel { Portable, Sse2, Avx2 };

bool available(Kernel k);
// The fastest kernel this processor runs, up to the ceiling.
Kernel best();
// Caps what best() picks (tests compare the kernels through whole drawings this way).
void setCeiling(Kernel k);

// Target pixels [x0, x1) x [y0, y1) of `dst` (premultiplied a8r8g8b8, `dstStride` pixels a
// row), each sampled at its centre through `toTexture` (target pixels to view pixels, as
// pixman reads a transform), times `tint` (premultiplied; 0xffffffff leaves the texels
// as they are), then blended by `op`. A kernel that is not available falls back to one
// that is.
void blend(const Sampler& s, const pixman_transform_t& toTexture, uint32_t tint, Op op, uint32_t* dst,
           int dstStride, int x0, int y0, int x1, int y1, Kernel k = best());

// The same blend for a mapping that only stretches in y (x lands on whole texels, one
// texel a pixel: a screen squeezed towards its top, pictures in a column): each target
// row is two texel rows mixed in one proportion, with the same bits as blend(). False,
// drawing nothing, for any other mapping.
bool blendStretchedRows(const Sampler& s, const pixman_transform_t& toTexture, uint32_t tint, Op op, uint32_t* dst,
                        int dstStride, int x0, int y0, int x1, int y1);
// One texel a pixel in x, on whole texels: each target pixel reads one texel column.
bool landsOnWholeColumns(const pixman_transform_t& toTexture);

// A picture's texel rows already mixed across for one column mapping (any x scale and
// shift, no turn), so that while that mapping holds (the host's squeeze animates only in
// y) each frame only mixes two of these rows per target row, with the same bits as
// blend(). Each mixed texel keeps its four channels unrounded, 16 bits each.
class ColumnMix {
public:
    // Mixes every row of `s` for target columns [x0, x1) as `toTexture` maps them; false
    // (nothing kept) for a mapping that turns, or a picture too large to mix.
    bool build(const Sampler& s, const pixman_transform_t& toTexture, int x0, int x1);
    // Target rows [y0, y1) over the columns built that lie in [x0, x1), the rows chosen
    // and weighed by the y part of `toTexture` (which must map x as the built one did).
    void blend(const pixman_transform_t& toTexture, uint32_t tint, Op op, uint32_t* dst, int dstStride, int y0,
               int y1, int x0 = INT_MIN, int x1 = INT_MAX) const;
    size_t bytes() const { return mixed_.size() * sizeof(uint64_t); }
    void clear();

private:
    std::vector<uint64_t> mixed_;
    int rows_ = 0, x0_ = 0, n_ = 0;
    // Columns whose two texels are both inside the picture, in built-column indices.
    int inFrom_ = 0, inTo_ = 0;
    bool opaque_ = false;
};

}  // namespace tw::filtered
