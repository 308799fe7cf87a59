#include "engine/scene/RenderTexture.h"

#include <algorithm>
#include <cmath>

#include "engine/base/FloatClip.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/PixelBounds.h"
#include "engine/render/PixelMath.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"

namespace tw {

RenderTexture* RenderTexture::create(int w, int h, PixelFormat) {
    auto* rt = new RenderTexture();
    w = std::max(w, 1);
    h = std::max(h, 1);
    rt->makeTarget({static_cast<float>(w), static_cast<float>(h)}, Stage::instance().contentScale(), {});
    rt->autorelease();
    return rt;
}

RenderTexture* RenderTexture::createCoveringView() {
    auto* rt = new RenderTexture();
    const ViewFit& fit = Stage::instance().viewFit();
    const Rect v = fit.visible();
    rt->coversView_ = true;
    rt->reachesMargins_ = true;
    rt->makeTarget(v.size, fit.scale, v.origin);
    rt->autorelease();
    return rt;
}

void RenderTexture::makeTarget(Size points, float scale, Vec2 originPoints) {
    points_ = points;
    scale_ = scale;
    origin_ = originPoints;
    const int pw = std::max(1, clipInt(std::round(points.width * scale)));
    const int ph = std::max(1, clipInt(std::round(points.height * scale)));
    target_ = std::make_unique<RenderTarget>(pw, ph, scale, Vec2{-originPoints.x * scale, -originPoints.y * scale});
    // The texture's "own pixels" are points, stored at the frame's pixels per point.
    texture_ = RefPtr<Texture>::retain(Texture::createWrapping(target_->image(), points_, {scale, scale}));
    texture_->setRowsFromBottom(true);
    texture_->setSettle([this] { settle(); });
    if (!sprite_) {
        sprite_ = RefPtr<Sprite>::retain(Sprite::createWithTexture(texture_.get()));
        sprite_->setFlipY(true);
        sprite_->setPictureName("render texture");
    } else {
        sprite_->setTexture(texture_.get());
        sprite_->setTextureRect(Rect({0, 0}, points_));
    }
}

void RenderTexture::followView() {
    if (!coversView_ || drawing_ || !Stage::exists()) return;
    const ViewFit& fit = Stage::instance().viewFit();
    const Rect v = fit.visible();
    if (fit.scale == scale_ && v.origin == origin_ && v.size == points_) return;
    settle();
    std::unique_ptr<RenderTarget> old = std::move(target_);
    RefPtr<Texture> oldTexture = texture_;
    oldTexture->setSettle({});
    const float oldScale = scale_;
    const Vec2 oldOrigin = origin_;
    makeTarget(v.size, fit.scale, v.origin);
    // The part, on the new pixels.
    if (confined_) {
        const Rect part = part_;
        confineTo(&part);
    }
    // New pixel (x, y) shows window point origin + (x, H - y) / scale; the old pixels
    // of that point lie at ((p - oldOrigin) * oldScale) with rows flipped the same way.
    const double k = double(oldScale) / fit.scale;
    const double tx = (double(v.origin.x) - oldOrigin.x) * oldScale;
    const double ty = double(old->height()) - (double(v.origin.y) - oldOrigin.y) * oldScale - target_->height() * k;
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = pixman_double_to_fixed(k);
    t.matrix[1][1] = pixman_double_to_fixed(k);
    t.matrix[0][2] = pixman_double_to_fixed(tx);
    t.matrix[1][2] = pixman_double_to_fixed(ty);
    pixman_image_set_transform(old->image(), &t);
    pixman_image_set_filter(old->image(), k == 1 ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_SRC, old->image(), nullptr, target_->image(), 0, 0, 0, 0, 0, 0,
                             target_->width(), target_->height());
    pixman_image_set_transform(old->image(), nullptr);
    target_->markChanged();
}

namespace {
bool g_keepForLater = false;
// A drawing kept this long is made anyway (a canvas painted for minutes holds no more).
constexpr size_t kMaxKept = 4096;
DrawingRecorder& recorder() {
    static DrawingRecorder r;
    return r;
}
}  // namespace

void RenderTexture::setKeepsDrawingForLater(bool keep) { g_keepForLater = keep; }
// (Turning it off leaves what is kept to be made when next read: every read settles.)
bool RenderTexture::keepsDrawingForLater() { return g_keepForLater; }

RenderTexture::~RenderTexture() {
    // A texture still shown elsewhere keeps the image alive through its own reference:
    // it gets its pixels made now, and nothing to call back.
    if (Stage::exists()) settle();
    texture_->setSettle({});
    if (drawing_ && !keeping_ && Stage::exists()) popFrom(Stage::instance().renderer());
}

void RenderTexture::begin() {
    if (drawing_) {
        logError("RenderTexture: begin() while already drawing into it");
        return;
    }
    followView();
    drawing_ = true;
    // Whatever comes of it, a frame showing this texture is to be drawn again.
    texture_->noteWrite();
    if (g_keepForLater && Stage::instance().hasRenderer()) {
        keeping_ = true;
        kept_.push_back({DrawingRecorder::Op::Kind::Mask, {}, {}, {mask_[0], mask_[1], mask_[2], mask_[3]}, {}});
        return;
    }
    pushOnto(Stage::instance().renderer());
}

void RenderTexture::pushOnto(Renderer& r) {
    r.pushTarget(target_.get());
    applyColorMask(r);
    clipBefore_ = r.windowClip();
    r.setWindowClip(true);
    // A clip box set for the frame has nothing to say about these pixels.
    boxBefore_ = r.clipBox() != nullptr;
    if (boxBefore_) boxWas_ = *r.clipBox();
    r.setClipBox(confinement());
}

void RenderTexture::popFrom(Renderer& r) {
    r.setColorMask(true, true, true, true);
    r.setWindowClip(clipBefore_);
    r.setClipBox(boxBefore_ ? &boxWas_ : nullptr);
    r.popTarget();
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    if (!drawing_) return;
    clear(r, g, b, a);
}

void RenderTexture::visitNode(Node* node) {
    if (!node) return;
    if (!drawing_) {
        logError("RenderTexture: a node was visited into it outside begin()/end()");
        return;
    }
    // The null backend would draw nothing: the node is not even walked.
    if (!Stage::instance().hasRenderer() || confinedToNothing()) return;
    drawFor(node, node->parent() ? node->parent()->nodeToWorldTransform() : AffineTransform{});
}

void RenderTexture::drawFor(Node* node, const AffineTransform& parentWorld) {
    Renderer& r = Stage::instance().renderer();
    if (keeping_) {
        const size_t before = kept_.size();
        recorder().start(&kept_);
        node->visit(recorder(), parentWorld);
        if (recorder().kept() && kept_.size() <= kMaxKept) {
            RenderTarget::noteOffscreenWrite();
            texture_->noteWrite();
            return;
        }
        // Not a drawing that can wait: what is kept is made, and the rest of this
        // begin()..end() is drawn at once.
        kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(before), kept_.end());
        keeping_ = false;
        settle();
        pushOnto(r);
    }
    node->visit(r, parentWorld);
}

void RenderTexture::visitNode(Node* node, const Node* frame) {
    if (!node) return;
    if (!frame) return visitNode(node);
    if (!drawing_) {
        logError("RenderTexture: a node was visited into it outside begin()/end()");
        return;
    }
    if (!Stage::instance().hasRenderer() || confinedToNothing()) return;
    // A child of the frame stands in the frame's space as it is.
    if (node->parent() == frame) return drawFor(node, AffineTransform::identity());
    const AffineTransform parentWorld = node->parent() ? node->parent()->nodeToWorldTransform() : AffineTransform{};
    drawFor(node, frame->worldToNodeTransform().after(parentWorld));
}

void RenderTexture::end() {
    if (!drawing_) {
        logError("RenderTexture: end() without begin()");
        return;
    }
    drawing_ = false;
    if (keeping_) {
        keeping_ = false;
        return;
    }
    popFrom(Stage::instance().renderer());
}

void RenderTexture::clear(float r, float g, float b, float a) {
    followView();
    RenderTarget::noteOffscreenWrite();
    texture_->noteWrite();
    if (g_keepForLater && (keeping_ || !drawing_)) {
        // Everything kept so far would be covered: only the clear is kept.
        kept_.clear();
        kept_.push_back({DrawingRecorder::Op::Kind::Clear, {}, {}, {}, {r, g, b, a}});
        if (drawing_) kept_.push_back({DrawingRecorder::Op::Kind::Mask, {}, {}, {mask_[0], mask_[1], mask_[2], mask_[3]}, {}});
        return;
    }
    if (!kept_.empty()) settle();
    // While it is being drawn into, the renderer holds its pixels (a GPU one keeps them
    // on the GPU until the drawing ends).
    if (drawing_ && Stage::exists() && Stage::instance().hasRenderer()) {
        Stage::instance().renderer().clear({r, g, b, a});
        return;
    }
    fill({r, g, b, a});
}

void RenderTexture::fill(Color4F c) const {
    const float r = c.r, g = c.g, b = c.b, a = c.a;
    auto byte = [](float v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    const unsigned A = byte(a);
    auto pm = [A](unsigned c) { return static_cast<uint16_t>(pixel::mul255(c, A) * 257); };
    pixman_color_t color{pm(byte(r)), pm(byte(g)), pm(byte(b)), static_cast<uint16_t>(A * 257)};
    pixman_box32_t box{0, 0, target_->width(), target_->height()};
    if (confined_) {
        const PixelBox part = target_->pointsBox(part_);
        if (part.x0 >= part.x1 || part.y0 >= part.y1) return;
        box = {part.x0, part.y0, part.x1, part.y1};
    }
    pixman_image_fill_boxes(PIXMAN_OP_SRC, target_->image(), &color, 1, &box);
    target_->markChanged();
    texture_->noteWrite();
}

void RenderTexture::settle() const {
    if (kept_.empty() || !Stage::exists()) return;
    // Taken out first: what is made here must not be kept again.
    std::vector<DrawingRecorder::Op> ops;
    ops.swap(kept_);
    Stage& stage = Stage::instance();
    if (stage.hasRenderer()) {
        Renderer& r = stage.renderer();
        r.pushTarget(target_.get());
        const bool clipBefore = r.windowClip();
        r.setWindowClip(true);
        const bool hadBox = r.clipBox() != nullptr;
        const Rect boxWas = hadBox ? *r.clipBox() : Rect{};
        r.setClipBox(confinement());
        for (const DrawingRecorder::Op& op : ops) {
            switch (op.kind) {
                case DrawingRecorder::Op::Kind::Quad: r.drawQuad(op.quad); break;
                case DrawingRecorder::Op::Kind::Mask: r.setColorMask(op.mask[0], op.mask[1], op.mask[2], op.mask[3]); break;
                // Through the renderer, which holds the pixels while the target is pushed.
                case DrawingRecorder::Op::Kind::Clear: r.clear(op.color); break;
                case DrawingRecorder::Op::Kind::Clip: r.setWindowClip(op.mask[0]); break;
            }
        }
        r.setColorMask(true, true, true, true);
        r.setWindowClip(clipBefore);
        r.setClipBox(hadBox ? &boxWas : nullptr);
        r.popTarget();
    }
    // The storage is kept for the next drawing.
    ops.clear();
    if (kept_.empty()) kept_.swap(ops);
}

RenderTarget& RenderTexture::target() const {
    settle();
    return *target_;
}

void RenderTexture::setColorMask(bool r, bool g, bool b, bool a) {
    mask_[0] = r, mask_[1] = g, mask_[2] = b, mask_[3] = a;
    if (!drawing_) return;
    if (keeping_) {
        kept_.push_back({DrawingRecorder::Op::Kind::Mask, {}, {}, {r, g, b, a}, {}});
        return;
    }
    applyColorMask(Stage::instance().renderer());
}

void RenderTexture::applyColorMask(Renderer& r) const { r.setColorMask(mask_[0], mask_[1], mask_[2], mask_[3]); }

uint32_t RenderTexture::pixelAt(int x, int y) const {
    settle();
    if (x < 0 || y < 0 || x >= target_->width() || y >= target_->height()) return 0;
    return target_->pixel(x, y);
}

bool RenderTexture::saveToFile(const std::string& pngPath) const {
    settle();
    std::string error;
    if (!writePng(pngPath, target_->pixels(), target_->width(), target_->height(), target_->strideBytes(), error)) {
        logError("RenderTexture: %s not written: %s", pngPath.c_str(), error.c_str());
        return false;
    }
    return true;
}

void RenderTexture::confineTo(const Rect* box) {
    if (!coversView_) {
        logError("RenderTexture: only a texture covering the view can be confined to a part of it");
        return;
    }
    confined_ = box != nullptr;
    if (!box) return;
    // Outward to whole pixels of the view, a hair beyond what a draw of those edges
    // touches, so that the part holds every pixel such a draw reaches.
    const int w = target_->width(), h = target_->height();
    const double x0 = (double(box->minX()) - origin_.x) * scale_, x1 = (double(box->maxX()) - origin_.x) * scale_;
    const double y0 = (double(box->minY()) - origin_.y) * scale_, y1 = (double(box->maxY()) - origin_.y) * scale_;
    const int px0 = pixels::floorWithin(x0 - 1e-3, 0, w), px1 = pixels::ceilWithin(x1 + 1e-3, 0, w);
    const int py0 = pixels::floorWithin(y0 - 1e-3, 0, h), py1 = pixels::ceilWithin(y1 + 1e-3, 0, h);
    if (px0 >= px1 || py0 >= py1 || !(box->size.width > 0) || !(box->size.height > 0)) {
        part_ = {};
        return;
    }
    part_ = Rect(float(origin_.x + px0 / double(scale_)), float(origin_.y + py0 / double(scale_)),
                 float((px1 - px0) / double(scale_)), float((py1 - py0) / double(scale_)));
}

void RenderTexture::visit(Renderer& r, const AffineTransform& parentToWorld) {
    if (!isDrawn()) return;
    followView();
    MarginsOpen margins(r, reachesMargins_);
    const AffineTransform world = parentToWorld.after(nodeToParentTransform());
    size_t i = 0;
    for (; i < children_.size() && children_[i]->zOrder() < 0; ++i) children_[i]->visit(r, world);
    // Drawn into itself its pixels would be read while being written.
    if (!drawing_ && !confined_) {
        sprite_->visit(r, world);
    } else if (!drawing_ && !confinedToNothing()) {
        // Its pixels line up with the window's: centred on the view it shows them 1:1.
        ClipTo clip(r, part_);
        sprite_->visit(r, AffineTransform::translation(origin_.x + points_.width / 2, origin_.y + points_.height / 2));
    }
    for (; i < children_.size(); ++i) children_[i]->visit(r, world);
}

}  // namespace tw
