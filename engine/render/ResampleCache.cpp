#include "engine/render/ResampleCache.h"

#include <algorithm>
#include <cstring>

namespace tw {
namespace {
// A screen's worth of scaled pictures, several times over; beyond it, draw as usual.
constexpr size_t kMaxBytes = size_t(64) << 20;
constexpr size_t kMaxEntries = 96;
constexpr uint64_t kKeptFrames = 4;
}  // namespace

bool ResampleCache::Key::operator==(const Key& o) const {
    return texture == o.texture && vx0 == o.vx0 && vy0 == o.vy0 && vx1 == o.vx1 && vy1 == o.vy1 && x0 == o.x0 &&
           y0 == o.y0 && x1 == o.x1 && y1 == o.y1 && columnsOnly == o.columnsOnly &&
           std::memcmp(m, o.m, sizeof m) == 0;
}

ResampleCache::ResampleCache() { entries_.reserve(kMaxEntries); }

ResampleCache::~ResampleCache() { clear(); }

uint64_t ResampleCache::hashOf(const Key& k) {
    // FNV-1a over the fields; the doubles by their bits.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    mix(&k.texture, sizeof k.texture);
    const int ints[8] = {k.vx0, k.vy0, k.vx1, k.vy1, k.x0, k.y0, k.x1, k.y1};
    mix(ints, sizeof ints);
    mix(k.m, sizeof k.m);
    mix(&k.columnsOnly, sizeof k.columnsOnly);
    return h;
}

bool ResampleCache::repeated(uint64_t h) {
    Seen& seen = seen_[h % seen_.size()];
    if (seen.hash == h && seen.frame + 1 == frame_) return true;
    if (seen.hash != h || seen.frame != frame_) seen = {h, frame_};
    return false;
}

pixman_image_t* ResampleCache::find(const Key& key, pixman_image_t* source) {
    if (!enabled_ || !source) return nullptr;
    const uint64_t h = hashOf(key);
    for (Entry& e : entries_)
        if (e.hash == h && e.key == key) {
            e.lastFrame = frame_;
            return e.pixels;
        }
    // Worth keeping only once it has been drawn the same way two frames running.
    if (!repeated(h)) return nullptr;
    const int w = key.x1 - key.x0, ht = key.y1 - key.y0;
    const size_t bytes = size_t(w) * size_t(ht) * 4;
    if (w <= 0 || ht <= 0 || bytes_ + bytes > kMaxBytes || entries_.size() >= kMaxEntries) return nullptr;
    pixman_image_t* pixels = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, ht, nullptr, w * 4);
    if (!pixels) return nullptr;
    // Exactly what the filtered draw would blend, pixel for pixel, before blending.
    pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, pixels, key.x0, key.y0, 0, 0, 0, 0, w, ht);
    entries_.push_back({key, h, pixels, nullptr, bytes, frame_});
    bytes_ += bytes;
    return pixels;
}

const filtered::ColumnMix* ResampleCache::findColumns(Key key, const filtered::Sampler& source,
                                                      const pixman_transform_t& pt) {
    if (!enabled_) return nullptr;
    // Only what decides the columns: the x part of the mapping and the columns drawn.
    key.columnsOnly = true;
    key.y0 = key.y1 = 0;
    std::fill(std::begin(key.m), std::end(key.m), 0.0);
    key.m[0] = double(pt.matrix[0][0]), key.m[1] = double(pt.matrix[0][1]), key.m[2] = double(pt.matrix[0][2]);
    const uint64_t h = hashOf(key);
    for (Entry& e : entries_)
        if (e.hash == h && e.key == key) {
            e.lastFrame = frame_;
            return e.mix.get();
        }
    if (!repeated(h) || entries_.size() >= kMaxEntries) return nullptr;
    auto mixed = std::make_unique<filtered::ColumnMix>();
    if (!mixed->build(source, pt, key.x0, key.x1)) return nullptr;
    const size_t bytes = mixed->bytes();
    if (bytes_ + bytes > kMaxBytes) return nullptr;
    const filtered::ColumnMix* kept = mixed.get();
    entries_.push_back({key, h, nullptr, std::move(mixed), bytes, frame_});
    bytes_ += bytes;
    return kept;
}

void ResampleCache::nextFrame() {
    ++frame_;
    // Kept: whatever the last few frames drew (a picture may take another way for a frame
    // or two, from its resampled copy to its mixed rows and back, while the squeeze settles).
    auto stale = [this](const Entry& e) { return e.lastFrame + kKeptFrames < frame_; };
    for (Entry& e : entries_)
        if (stale(e)) {
            if (e.pixels) pixman_image_unref(e.pixels);
            bytes_ -= e.bytes;
        }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), stale), entries_.end());
}

void ResampleCache::clear() {
    for (Entry& e : entries_)
        if (e.pixels) pixman_image_unref(e.pixels);
    entries_.clear();
    bytes_ = 0;
    seen_.fill({});
}

void ResampleCache::setEnabled(bool on) {
    enabled_ = on;
    if (!on) clear();
}

}  // namespace tw
