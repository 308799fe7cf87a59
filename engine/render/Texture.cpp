/*
 * Turns decoded pictures into pixman images at a storage scale and hands out sub-images of them to
 * draw from. A decoded picture is resampled into a buffer that its texture's image owns, while
 * createWrapping and createFromStored take a reference to an image made elsewhere. The content
 * size is kept apart from the stored pixels: view and opaqueWithin both take stored pixel
 * coordinates. Both also keep results between calls that describe image_, so that image must stay
 * the same one for the texture's life.
 */
#include "engine/render/Texture.h"

#include <atomic>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"

namespace tw {
namespace {

// Views kept per texture; sheet frames reuse theirs, sprites whose rectangle changes
// every frame cycle through the oldest.
constexpr size_t kMaxViews = 64;

// The caller owns the returned reference; null means an allocation failed. Sizes round to the
// nearest pixel, so 5 pixels at a scale of 0.5 are stored as 3.
pixman_image_t* resampled(const DecodedImage& img, Vec2 scale, pixman_format_code_t format) {
    const int w = std::max(1, static_cast<int>(std::lround(img.width * scale.x)));
    const int h = std::max(1, static_cast<int>(std::lround(img.height * scale.y)));
    // A guard row above and below and a texel at either end, never drawn: a sampler may
    // read one texel past any edge of any view and mask out what it read there.
    const size_t guard = static_cast<size_t>(w) + 1;
    // For w = 4 and h = 3 the guard is 5 words and the buffer 12 + 10 = 22. Pixels start at word
    // 5, so the texel diagonally before the first is word 0 and the one diagonally after the last
    // is word 21.
    auto* buffer = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(w) * h + 2 * guard, 4));
    if (!buffer) return nullptr;
    pixman_image_t* out = pixman_image_create_bits(format, w, h, buffer + guard, w * 4);
    if (!out) {
        std::free(buffer);
        return nullptr;
    }
    // The image's data starts past the guard, so the buffer's own address is what must be freed,
    // and only when the last reference goes.
    pixman_image_set_destroy_function(out, [](pixman_image_t*, void* b) { std::free(b); }, buffer);
    if (w == img.width && h == img.height && scale.x == 1 && scale.y == 1) {
        auto* dst = reinterpret_cast<uint32_t*>(pixman_image_get_data(out));
        std::memcpy(dst, img.pixels.data(), img.pixels.size() * 4);
        return out;
    }
    // Const in practice: pixman only reads a source image's bits.
    pixman_image_t* src = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, img.width, img.height, const_cast<uint32_t*>(img.pixels.data()), img.width * 4);
    pixman_transform_t t;
    // Pixman transforms run from target to source, hence the inverse: at a scale of 0.5 each
    // stored pixel steps 2 source pixels.
    pixman_transform_init_scale(&t, pixman_double_to_fixed(1.0 / scale.x), pixman_double_to_fixed(1.0 / scale.y));
    pixman_image_set_transform(src, &t);
    // Filtering at the border reaches past the source; repeating the edge pixels keeps the borders
    // from fading to transparent.
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    if (scale.x >= 1 && scale.y >= 1) {
        pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    } else {
        // Box reconstruction and box sampling over each stored pixel's footprint: every
        // source pixel contributes by the area it covers, so fine lines neither vanish
        // nor alias when a picture is shrunk.
        int n = 0;
        // An axis that is not shrunk keeps a footprint of one source pixel through the max, so a
        // picture may shrink along one axis and grow along the other.
        pixman_fixed_t* params = pixman_filter_create_separable_convolution(
            &n, pixman_double_to_fixed(std::max(1.0, 1.0 / scale.x)),
            pixman_double_to_fixed(std::max(1.0, 1.0 / scale.y)), PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX,
            PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 4, 4);
        if (params) {
            // Pixman copies the parameters, so they can be freed at once.
            pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
            std::free(params);
        } else {
            pixman_image_set_filter(src, PIXMAN_FILTER_GOOD, nullptr, 0);
        }
    }
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, out, 0, 0, 0, 0, 0, 0, w, h);
    pixman_image_unref(src);
    return out;
}

}  // namespace

Texture* Texture::createFromImage(const DecodedImage& image) {
    return createFromImage(image, TextureCache::storageScale());
}

Texture::Texture() {
    // Serials start at 1 and are not reused, unlike addresses, so a cache keyed by serial cannot
    // take a new texture for a destroyed one.
    static std::atomic<uint64_t> made{0};
    serial_ = ++made;
}

Texture* Texture::createFromImage(const DecodedImage& image, Vec2 storageScale) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<size_t>(image.width) * image.height) {
        logError("Texture: image of size %dx%d has no pixels; showing the placeholder", image.width, image.height);
        return createPlaceholder();
    }
    // Written as a negated comparison so that NaN is caught along with zero and negative scales;
    // one bad axis resets both.
    if (!(storageScale.x > 0) || !(storageScale.y > 0)) storageScale = {1, 1};
    pixman_image_t* stored =
        resampled(image, storageScale, image.opaque ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8);
    if (!stored) {
        logError("Texture: out of memory for %dx%d pixels", image.width, image.height);
        return createPlaceholder();
    }
    auto* t = new Texture();
    t->image_ = stored;
    t->size_ = {static_cast<float>(image.width), static_cast<float>(image.height)};
    t->scale_ = storageScale;
    t->opaque_ = image.opaque;
    // Set only here, because resampled allocates the guard texels; an image passed in from
    // elsewhere carries no such promise.
    t->readMargin_ = true;
    t->autorelease();
    return t;
}

// Takes its own reference, so the caller keeps and releases its own. Marking the texture as
// wrapping makes opaqueWithin answer false, as a remembered opacity map would go stale if the
// pixels were drawn into again.
Texture* Texture::createWrapping(pixman_image_t* stored, Size contentSize, Vec2 storageScale) {
    auto* t = new Texture();
    t->image_ = pixman_image_ref(stored);
    t->wrapping_ = true;
    t->size_ = contentSize;
    t->scale_ = storageScale;
    t->autorelease();
    return t;
}

// Unlike a wrapping texture, this one may have its opacity map built once and reused, so the
// pixels must not change afterwards. The opaque flag is taken at the caller's word.
Texture* Texture::createFromStored(pixman_image_t* stored, Size contentSize, Vec2 storageScale, bool opaque) {
    auto* t = new Texture();
    t->image_ = pixman_image_ref(stored);
    t->size_ = contentSize;
    t->scale_ = storageScale;
    t->opaque_ = opaque;
    t->autorelease();
    return t;
}

Texture* Texture::createPlaceholder() {
    DecodedImage img;
    img.width = img.height = 64;
    img.pixels.assign(64 * 64, 0xffff00ffu);
    Texture* t = createFromImage(img, TextureCache::storageScale());
    t->placeholder_ = true;
    return t;
}

Texture::~Texture() {
    for (auto& v : views_) {
        pixman_image_unref(v.plain);
        pixman_image_unref(v.transformed);
    }
    if (image_) pixman_image_unref(image_);
}

// The rectangle is clamped to the stored image (x = 90, w = 20 in a width of 100 gives 10
// columns); null when nothing is left. Each view has two images over the same pixels, so a
// transform or filter set on one does not affect the other. The result is borrowed: it lasts until
// its view is evicted or the texture goes.
pixman_image_t* Texture::view(int x, int y, int w, int h, bool transformed) const {
    const int sw = storedWidth(), sh = storedHeight();
    x = std::clamp(x, 0, sw);
    y = std::clamp(y, 0, sh);
    w = std::clamp(w, 0, sw - x);
    h = std::clamp(h, 0, sh - y);
    if (w == 0 || h == 0) return nullptr;
    ++useCounter_;
    for (auto& v : views_) {
        if (v.x == x && v.y == y && v.w == w && v.h == h) {
            v.lastUse = useCounter_;
            return transformed ? v.transformed : v.plain;
        }
    }
    if (views_.capacity() == 0) views_.reserve(4);
    auto make = [&]() {
        auto* base = reinterpret_cast<uint8_t*>(pixman_image_get_data(image_));
        const int stride = pixman_image_get_stride(image_);
        // Rows are stepped in bytes and columns in pixels. The view keeps the full image's stride
        // and only points into its pixels, without owning them.
        uint32_t* bits = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * stride) + x;
        pixman_image_t* img = pixman_image_create_bits(pixman_image_get_format(image_), w, h, bits, stride);
        // Samples past the view's edge come out transparent instead of picking up neighbouring
        // pixels of a sheet.
        pixman_image_set_repeat(img, PIXMAN_REPEAT_NONE);
        return img;
    };
    View v{x, y, w, h, make(), make(), useCounter_};
    if (views_.size() >= kMaxViews) {
        // The least recently used view gives up its slot, so the list stays within kMaxViews.
        auto oldest = std::min_element(views_.begin(), views_.end(),
                                       [](const View& a, const View& b) { return a.lastUse < b.lastUse; });
        pixman_image_unref(oldest->plain);
        pixman_image_unref(oldest->transformed);
        *oldest = v;
    } else {
        views_.push_back(v);
    }
    return transformed ? v.transformed : v.plain;
}

namespace {
// Stored pixels a side of an opaque tile: fine enough to find the opaque middle of a
// rounded picture, coarse enough that the map is small beside the picture.
constexpr int kTile = 8;
}  // namespace

// Finds a large fully opaque rectangle inside the one asked for, as left, top, right, bottom with
// the last two exclusive. An empty request or a wrapping texture returns false with out untouched;
// a search that finds nothing returns false with zeros.
bool Texture::opaqueWithin(int x0, int y0, int x1, int y1, int out[4]) const {
    const int W = storedWidth(), H = storedHeight();
    x0 = std::clamp(x0, 0, W), x1 = std::clamp(x1, 0, W), y0 = std::clamp(y0, 0, H), y1 = std::clamp(y1, 0, H);
    if (x0 >= x1 || y0 >= y1 || wrapping_) return false;
    if (opaque_) {
        out[0] = x0, out[1] = y0, out[2] = x1, out[3] = y1;
        return true;
    }
    const int asked[4] = {x0, y0, x1, y1};
    // Repeating the previous question skips the search, whether it succeeded or not.
    if (asked_ && std::equal(asked, asked + 4, lastAsked_)) {
        std::copy(lastAnswer_, lastAnswer_ + 4, out);
        return lastFound_;
    }
    // A negative tile count means the map is not built yet. Tiles start as opaque and a single
    // pixel with alpha below 255 clears its tile; a format without alpha leaves them all set.
    if (tilesW_ < 0) {
        tilesW_ = (W + kTile - 1) / kTile, tilesH_ = (H + kTile - 1) / kTile;
        opaqueTiles_.assign(size_t(tilesW_) * tilesH_, 1);
        const auto* bits = reinterpret_cast<const uint32_t*>(pixman_image_get_data(image_));
        const int stride = pixman_image_get_stride(image_) / 4;
        const bool alpha = PIXMAN_FORMAT_A(pixman_image_get_format(image_)) != 0;
        if (alpha)
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    if ((bits[size_t(y) * stride + x] >> 24) != 255) opaqueTiles_[size_t(y / kTile) * tilesW_ + x / kTile] = 0;
    }
    // Whole tiles only (the last one of a row or column is whole up to the picture's edge).
    const int ta = (x0 + kTile - 1) / kTile, tb = x1 == W ? tilesW_ : x1 / kTile;
    // Starts round up and ends round down, so partly covered tiles are left out: rows 5 to 30 of a
    // taller picture give tiles 1 and 2, which are rows 8 to 24.
    const int ua = (y0 + kTile - 1) / kTile, ub = y1 == H ? tilesH_ : y1 / kTile;
    bool found = false;
    int best[4] = {0, 0, 0, 0};
    if (ta < tb && ua < ub) {
        // The largest rectangle of opaque tiles: for each row, the run of opaque tiles
        // above each column, and the widest span each run can stand for.
        const int n = tb - ta;
        std::vector<int> run(size_t(n), 0);
        long long bestArea = 0;
        for (int u = ua; u < ub; ++u) {
            for (int i = 0; i < n; ++i) run[i] = opaqueTiles_[size_t(u) * tilesW_ + ta + i] ? run[i] + 1 : 0;
            // Each column's run is widened over neighbours at least as tall. Runs of 2, 3, 1 give
            // areas 4, 3 and 3, so the two-by-two block wins.
            for (int i = 0; i < n; ++i) {
                if (run[i] == 0) continue;
                int l = i, r = i;
                while (l > 0 && run[l - 1] >= run[i]) --l;
                while (r + 1 < n && run[r + 1] >= run[i]) ++r;
                const long long area = (long long)(r - l + 1) * run[i];
                if (area > bestArea) {
                    bestArea = area;
                    best[0] = ta + l, best[1] = u - run[i] + 1, best[2] = ta + r + 1, best[3] = u + 1;
                }
            }
        }
        if (bestArea > 0) {
            found = true;
            best[0] *= kTile, best[1] *= kTile;
            // The last tile may stick out past the picture: with W = 20, three tiles end at 24 and
            // are cut back to 20.
            best[2] = std::min(best[2] * kTile, W), best[3] = std::min(best[3] * kTile, H);
        }
    }
    std::copy(asked, asked + 4, lastAsked_);
    std::copy(best, best + 4, lastAnswer_);
    lastFound_ = found;
    asked_ = true;
    std::copy(best, best + 4, out);
    return found;
}

}  // namespace tw
