#pragma once
// Pictures drawn at a scale of their own (the host's squeeze of the whole screen, the
// splash drawn narrower than the page) would be filtered afresh every frame. This keeps
// each one resampled at the exact scale and place it is drawn at, so that while both
// hold it is drawn as a plain copy, with the same pixels.
//
// While only the y part of a mapping changes from frame to frame (the squeeze animating),
// the picture's rows mixed across for its columns are kept instead, and each frame only
// mixes two of those rows per target row.
//
// Only what repeats is kept: a draw becomes a cached picture when the same draw was
// made in the previous frame too, and a picture not drawn in the last few frames is dropped.
// Moving pictures therefore cost nothing extra, and nothing is allocated in a frame
// that draws what the one before drew.
//
// What it may hold follows the frame: a kept picture is at most the part of its target
// it covers, so a larger screen needs proportionally more to keep the same pictures.
#include <pixman.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/FilteredBlend.h"

namespace tw {

class ResampleCache {
public:
    // One draw: which pixels of which texture, mapped how onto which target rectangle.
    struct Key {
        uint64_t texture = 0;      // the texture's serial
        int vx0 = 0, vy0 = 0, vx1 = 0, vy1 = 0;  // the view, in stored pixels
        double m[6] = {};          // target pixels -> view pixels
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;      // target rectangle
        bool columnsOnly = false;  // a column mix: only x0, x1 and the x part of m count
        bool operator==(const Key& o) const;
    };

    ResampleCache();
    ~ResampleCache();
    ResampleCache(const ResampleCache&) = delete;
    ResampleCache& operator=(const ResampleCache&) = delete;

    // The resampled pixels of `key` (pixel (0, 0) is target pixel (x0, y0)), made from
    // `source` (its transform and filter already set) when the same draw was made last
    // frame; null when there is nothing kept (yet) and the caller draws as usual.
    pixman_image_t* find(const Key& key, pixman_image_t* source);
    // The rows of `source` mixed across for the columns [x0, x1) of `toTexture`, when the
    // same columns were drawn last frame; null otherwise. `key` names the texture and view.
    const filtered::ColumnMix* findColumns(Key key, const filtered::Sampler& source,
                                           const pixman_transform_t& toTexture);
    // A new frame of `frameWidth` x `frameHeight` pixels begins: what the frame before did
    // not draw is let go, and the budget follows the frame's size.
    void nextFrame(int frameWidth, int frameHeight);
    void clear();

    void setEnabled(bool on);
    bool enabled() const { return enabled_; }
    size_t entries() const { return entries_.size(); }
    size_t bytes() const { return bytes_; }
    // The most the kept pictures may hold for a frame of that size.
    static size_t budgetFor(int frameWidth, int frameHeight);
    size_t budget() const { return budget_; }

private:
    static uint64_t hashOf(const Key& key);
    // Whether a draw of this hash was made in the frame before too (and notes this one).
    bool repeated(uint64_t hash);
    struct Entry;
    // The entry kept for `key` (marked as drawn this frame), or null.
    Entry* lookUp(const Key& key, uint64_t hash);

    struct Entry {
        Key key;
        pixman_image_t* pixels = nullptr;          // a resampled picture, or
        std::unique_ptr<filtered::ColumnMix> mix;  // its rows mixed across
        size_t bytes = 0;
        uint64_t lastFrame = 0;
    };
    struct Seen {
        uint64_t hash = 0;
        uint64_t frame = 0;
    };
    // By hash; two keys of one hash (all but impossible) keep only the first.
    std::unordered_map<uint64_t, Entry> entries_;
    // The draws of the last two frames, by hash; grown while a frame draws more than
    // half as many pictures as it has room for, so that draws do not push each other out.
    std::vector<Seen> seen_;
    size_t drawsThisFrame_ = 0;
    uint64_t frame_ = 2;
    size_t bytes_ = 0;
    size_t budget_;
    bool enabled_ = true;
};

}  // namespace tw
