/*
 * Appends drawing calls in order to the caller's list until one that can't be recorded clears
 * kept_; later calls then add nothing until start() runs again.
 */
#include "engine/render/DrawingRecorder.h"

namespace tw {

void DrawingRecorder::start(std::vector<Op>* ops, bool windowClip) {
    ops_ = ops;
    kept_ = true;
    resetWindowClip(windowClip);
}

void DrawingRecorder::windowClipChanged() {
    // Before the first start() ops_ is null, so a clip change then is dropped.
    if (!kept_ || !ops_) return;
    ops_->push_back({Op::Kind::Clip, {}, {}, {windowClip(), false, false, false}, {}});
}

void DrawingRecorder::drawQuad(const Quad& q) {
    if (!kept_ || !ops_) return;
    // Another render target's pixels may change before this is played.
    if (q.texture && q.texture->isWrapping()) {
        // Ops already appended stay in the list, so the caller must check kept() before playing
        // it.
        kept_ = false;
        return;
    }
    Op op{Op::Kind::Quad, q, RefPtr<Texture>::retain(const_cast<Texture*>(q.texture)), {}, {}};
    ops_->push_back(std::move(op));
}

void DrawingRecorder::clear(Color4F c) {
    if (!kept_ || !ops_) return;
    ops_->push_back({Op::Kind::Clear, {}, {}, {}, c});
}

void DrawingRecorder::setColorMask(bool r, bool g, bool b, bool a) {
    if (!kept_ || !ops_) return;
    ops_->push_back({Op::Kind::Mask, {}, {}, {r, g, b, a}, {}});
}

}  // namespace tw
