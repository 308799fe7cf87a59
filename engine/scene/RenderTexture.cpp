#include "engine/scene/RenderTexture.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/PixelMath.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"

namespace tw {

RenderTexture* RenderTexture::create(int w, int h, PixelFormat) {
    auto* rt = new RenderTexture();
    const float scale = Stage::instance().contentScale();
    w = std::max(w, 1);
    h = std::max(h, 1);
    rt->points_ = {static_cast<float>(w), static_cast<float>(h)};
    rt->target_ = std::make_unique<RenderTarget>(static_cast<int>(std::lround(w * scale)),
                                                 static_cast<int>(std::lround(h * scale)), scale, Vec2{});
    // The texture's "own pixels" are points, stored at the frame's pixels per point.
    rt->texture_ = RefPtr<Texture>::retain(Texture::createWrapping(rt->target_->image(), rt->points_, {scale, scale}));
    rt->texture_->setRowsFromBottom(true);
    rt->sprite_ = RefPtr<Sprite>::retain(Sprite::createWithTexture(rt->texture_.get()));
    rt->sprite_->setFlipY(true);
    rt->sprite_->setPictureName("render texture");
    rt->autorelease();
    return rt;
}

RenderTexture::~RenderTexture() {
    // A texture still shown elsewhere keeps the image alive through its own reference.
    if (drawing_ && Stage::exists()) {
        Renderer& r = Stage::instance().renderer();
        r.setColorMask(true, true, true, true);
        r.popTarget();
    }
}

void RenderTexture::begin() {
    if (drawing_) {
        logError("RenderTexture: begin() while already drawing into it");
        return;
    }
    drawing_ = true;
    Renderer& r = Stage::instance().renderer();
    r.pushTarget(target_.get());
    applyColorMask(r);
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
    Stage& stage = Stage::instance();
    // The null backend would draw nothing: the node is not even walked.
    if (!stage.hasRenderer()) return;
    const AffineTransform parentWorld = node->parent() ? node->parent()->nodeToWorldTransform() : AffineTransform{};
    node->visit(stage.renderer(), parentWorld);
}

void RenderTexture::visitNode(Node* node, const Node* frame) {
    if (!node) return;
    if (!frame) return visitNode(node);
    if (!drawing_) {
        logError("RenderTexture: a node was visited into it outside begin()/end()");
        return;
    }
    Stage& stage = Stage::instance();
    if (!stage.hasRenderer()) return;
    const AffineTransform parentWorld = node->parent() ? node->parent()->nodeToWorldTransform() : AffineTransform{};
    node->visit(stage.renderer(), frame->worldToNodeTransform().after(parentWorld));
}

void RenderTexture::end() {
    if (!drawing_) {
        logError("RenderTexture: end() without begin()");
        return;
    }
    drawing_ = false;
    Renderer& r = Stage::instance().renderer();
    r.setColorMask(true, true, true, true);
    r.popTarget();
}

void RenderTexture::clear(float r, float g, float b, float a) {
    // While it is being drawn into, the renderer holds its pixels (a GPU one keeps them
    // on the GPU until the drawing ends).
    if (drawing_ && Stage::exists() && Stage::instance().hasRenderer()) {
        Stage::instance().renderer().clear({r, g, b, a});
        return;
    }
    auto byte = [](float v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    const unsigned A = byte(a);
    auto pm = [A](unsigned c) { return static_cast<uint16_t>(pixel::mul255(c, A) * 257); };
    pixman_color_t color{pm(byte(r)), pm(byte(g)), pm(byte(b)), static_cast<uint16_t>(A * 257)};
    pixman_box32_t box{0, 0, target_->width(), target_->height()};
    RenderTarget::noteOffscreenWrite();
    pixman_image_fill_boxes(PIXMAN_OP_SRC, target_->image(), &color, 1, &box);
    target_->markChanged();
}

void RenderTexture::setColorMask(bool r, bool g, bool b, bool a) {
    mask_[0] = r, mask_[1] = g, mask_[2] = b, mask_[3] = a;
    if (!drawing_) return;
    applyColorMask(Stage::instance().renderer());
}

void RenderTexture::applyColorMask(Renderer& r) const { r.setColorMask(mask_[0], mask_[1], mask_[2], mask_[3]); }

uint32_t RenderTexture::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= target_->width() || y >= target_->height()) return 0;
    return target_->pixel(x, y);
}

bool RenderTexture::saveToFile(const std::string& pngPath) const {
    std::string error;
    if (!writePng(pngPath, target_->pixels(), target_->width(), target_->height(), target_->strideBytes(), error)) {
        logError("RenderTexture: %s not written: %s", pngPath.c_str(), error.c_str());
        return false;
    }
    return true;
}

void RenderTexture::visit(Renderer& r, const AffineTransform& parentToWorld) {
    if (!visible_) return;
    const AffineTransform world = parentToWorld.after(nodeToParentTransform());
    size_t i = 0;
    for (; i < children_.size() && children_[i]->zOrder() < 0; ++i) children_[i]->visit(r, world);
    // Drawn into itself its pixels would be read while being written.
    if (!drawing_) sprite_->visit(r, world);
    for (; i < children_.size(); ++i) children_[i]->visit(r, world);
}

}  // namespace tw
