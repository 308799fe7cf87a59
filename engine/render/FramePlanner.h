#pragma once
// The backend a frame is drawn through twice. First on its own: it draws nothing and
// writes down each draw onto the screen (its hash and the pixels it can reach, see
// FramePlan.h). Then in front of the real backend, following that list: each draw goes
// on only inside the rectangles to be composited, and not at all where the list says it
// is covered. Should the second walk ask for anything else than the first did, it stops
// passing draws on and says so (the director then draws the frame in full): a scene that
// draws differently each time it is walked is never shown wrong, only drawn twice.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/render/FramePlan.h"
#include "engine/render/Renderer.h"

namespace tw {

class FramePlanner : public Renderer {
public:
    // Writes the draws of the frame `fit` describes into `draws` (cleared first), drawing
    // nothing. `covers` (may be null) says which pixels an opaque quad leaves its own.
    void record(const ViewFit& fit, std::vector<PlannedDraw>* draws, const Renderer* covers);
    // As record, and hands every draw on to `backend`: only inside `rects` (all of the
    // frame when null) and only where `shown` leaves it showing (everywhere when null),
    // for as long as the draws are the ones of `plan` (when given).
    void follow(const ViewFit& fit, std::vector<PlannedDraw>* draws, Renderer& backend,
                const std::vector<PlannedDraw>* plan, const frameplan::Visibility* shown,
                const std::vector<PixelBox>* rects);
    // The draws asked for in the follow differed from the plan: some were not drawn.
    bool diverged() const { return diverged_; }
    // How many draws the follow left out, and drew only in part, because they were covered.
    size_t skipped() const { return skipped_; }
    size_t cut() const { return cut_; }

    void beginFrame() override;
    void endFrame() override;
    void drawQuad(const Quad& q) override;
    void drawQuads(const Quad* quads, size_t count) override;
    void pushTarget(RenderTarget* target) override;
    void popTarget() override;
    void clear(Color4F c) override;
    void setColorMask(bool r, bool g, bool b, bool a) override;
    void drawTriangles(const TriangleMesh& mesh) override;

private:
    struct Hash {
        uint64_t h = 1469598103934665603ull;
        void mix(const void* bytes, size_t n);
        template <class T>
        void value(const T& v) {
            mix(&v, sizeof v);
        }
    };
    void start(const ViewFit& fit, std::vector<PlannedDraw>* draws, const Renderer* covers);
    void windowClipChanged() override;
    void clipBoxChanged() override;
    // What every draw carries beside its own fields: the channels written and the clip.
    void mixState(Hash& h) const;
    void mixQuad(Hash& h, const Quad& q) const;
    void mixTexture(Hash& h, const Texture* t) const;
    PixelBox drawable() const;
    // Within the clip box, when one is set (empty when it misses it).
    PixelBox clipped(PixelBox box) const;
    PixelBox quadBox(const Quad& q) const;
    PixelBox coverOf(const Quad& q) const;
    // Notes a draw: onto the screen, one entry of the list; into a pushed target, a part
    // of what that target holds. True when it is to be handed on to the backend, and
    // then `pieces` (when not null) the parts of it that show.
    bool note(Hash h, const PixelBox& box, const PixelBox& cover, const std::vector<PixelBox>*& pieces);
    // Hands one draw on, once for each rectangle it meets (of each piece that shows).
    template <class Draw>
    void pass(const PixelBox& box, const std::vector<PixelBox>* pieces, Draw&& draw);

    ViewFit fit_;
    int frameW_ = 1, frameH_ = 1;
    AffineTransform toPixels_;
    PixelBox windowBox_{0, 0, 1, 1};
    std::vector<PlannedDraw>* draws_ = nullptr;
    Renderer* backend_ = nullptr;
    const Renderer* covers_ = nullptr;
    const std::vector<PlannedDraw>* plan_ = nullptr;
    const frameplan::Visibility* shown_ = nullptr;
    std::vector<PixelBox> pieces_;
    const std::vector<PixelBox>* rects_ = nullptr;
    bool diverged_ = false;
    size_t skipped_ = 0, cut_ = 0;
    bool writeAll_ = true;
    uint8_t mask_[4] = {1, 1, 1, 1};
    // The targets pushed now, each with the sum of what has been drawn into it.
    struct Pushed {
        RenderTarget* target;
        Hash sum;
        bool cleared;
    };
    std::vector<Pushed> pushed_;
    // What was drawn into each target this frame, by its pixels (the texture showing a
    // target shares them).
    std::vector<std::pair<const void*, uint64_t>> drawnInto_;
    uint64_t frameNumber_ = 0;
};

}  // namespace tw
