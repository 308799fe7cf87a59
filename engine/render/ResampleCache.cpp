#include "engine/render/ResampleCache.h"

#include <algorithm>
#include <cstring>

namespace tw {
namespace {
// A screen's scaled pictures overlap several deep (a zoomed view over the scene it
// magnifies, a squeezed page over its backdrop): room for this many frames' worth of
// them, never less than a small screen needs nor more than any device should give.
constexpr size_t kFramesOfPictures = 24;
constexpr size_t kLeastBytes = size_t(64) << 20;
constexpr size_t kMostBytes = size_t(512) << 20;
constexpr uint64_t kKeptFrames = 4;
constexpr size_t kLeastSeen = 128;  // a power of two, as every size it grows to
constexpr size_t kProbes = 8;
}  // namespace

bool ResampleCache::Key::operator==(const Key& o) const {
    return texture == o.texture && vx0 == o.vx0 && vy0 == o.vy0 && vx1 == o.vx1 && vy1 == o.vy1 && x0 == o.x0 &&
           y0 == o.y0 && x1 == o.x1 && y1 == o.y1 && columnsOnly == o.columnsOnly &&
           std::memcmp(m, o.m, sizeof m) == 0;
}

size_t ResampleCache::budgetFor(int w, int h) {
    const size_t frameBytes = size_t(std::max(w, 0)) * size_t(std::max(h, 0)) * 4;
    return std::clamp(frameBytes * kFramesOfPictures, kLeastBytes, kMostBytes);
}

ResampleCache::ResampleCache() : seen_(kLeastSeen), budget_(budgetFor(0, 0)) {}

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
    ++drawsThisFrame_;
    // Open addressing over a few neighbouring slots; a note older than last frame's is a
    // free slot. A draw that finds no slot at all (the room far too full) is not noted.
    const size_t mask = seen_.size() - 1;
    Seen* free = nullptr;
    for (size_t i = 0; i < kProbes; ++i) {
        Seen& seen = seen_[((h ^ (h >> 31)) + i) & mask];
        const bool live = seen.frame + 1 >= frame_;
        if (live && seen.hash == h) {
            const bool again = seen.frame + 1 == frame_;
            seen.frame = frame_;
            return again;
        }
        if (!live && !free) free = &seen;
    }
    if (free) *free = {h, frame_};
    return false;
}

ResampleCache::Entry* ResampleCache::lookUp(const Key& key, uint64_t h) {
    auto it = entries_.find(h);
    if (it == entries_.end() || !(it->second.key == key)) return nullptr;
    it->second.lastFrame = frame_;
    return &it->second;
}

pixman_image_t* ResampleCache::find(const Key& key, pixman_image_t* source) {
    if (!enabled_ || !source) return nullptr;
    const uint64_t h = hashOf(key);
    if (Entry* e = lookUp(key, h)) return e->pixels;
    // Worth keeping only once it has been drawn the same way two frames running.
    if (!repeated(h) || entries_.count(h)) return nullptr;
    const int w = key.x1 - key.x0, ht = key.y1 - key.y0;
    const size_t bytes = size_t(w) * size_t(ht) * 4;
    if (w <= 0 || ht <= 0 || bytes_ + bytes > budget_) return nullptr;
    pixman_image_t* pixels = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, ht, nullptr, w * 4);
    if (!pixels) return nullptr;
    // Exactly what the filtered draw would blend, pixel for pixel, before blending.
    pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, pixels, key.x0, key.y0, 0, 0, 0, 0, w, ht);
    Entry& e = entries_[h];
    e.key = key, e.pixels = pixels, e.bytes = bytes, e.lastFrame = frame_;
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
    if (Entry* e = lookUp(key, h)) return e->mix.get();
    if (!repeated(h) || entries_.count(h)) return nullptr;
    auto mixed = std::make_unique<filtered::ColumnMix>();
    if (!mixed->build(source, pt, key.x0, key.x1)) return nullptr;
    const size_t bytes = mixed->bytes();
    if (bytes_ + bytes > budget_) return nullptr;
    const filtered::ColumnMix* kept = mixed.get();
    Entry& e = entries_[h];
    e.key = key, e.mix = std::move(mixed), e.bytes = bytes, e.lastFrame = frame_;
    bytes_ += bytes;
    return kept;
}

void ResampleCache::nextFrame(int frameWidth, int frameHeight) {
    ++frame_;
    budget_ = budgetFor(frameWidth, frameHeight);
    // A frame drawing more pictures than half the room to note them in would see them
    // push each other out, and never keep some: the room grows (what it noted is
    // forgotten, so those draws are kept a frame later).
    if (drawsThisFrame_ * 2 > seen_.size()) {
        size_t n = seen_.size();
        while (n < drawsThisFrame_ * 4) n *= 2;
        seen_.assign(n, {});
    }
    drawsThisFrame_ = 0;
    // Kept: whatever the last few frames drew (a picture may take another way for a frame
    // or two, from its resampled copy to its mixed rows and back, while the squeeze
    // settles).
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.lastFrame + kKeptFrames < frame_) {
            if (it->second.pixels) pixman_image_unref(it->second.pixels);
            bytes_ -= it->second.bytes;
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void ResampleCache::clear() {
    for (auto& [h, e] : entries_)
        if (e.pixels) pixman_image_unref(e.pixels);
    entries_.clear();
    bytes_ = 0;
    std::fill(seen_.begin(), seen_.end(), Seen{});
    drawsThisFrame_ = 0;
}

void ResampleCache::setEnabled(bool on) {
    enabled_ = on;
    if (!on) clear();
}

}  // namespace tw
