#include "engine/app/transitions/CapturedScene.h"

#include <cmath>

#include "engine/app/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"

namespace tw {

Size windowSize() { return Stage::instance().winSize(); }
Rect shownArea() { return Stage::instance().visibleRect(); }
AffineTransform onShownArea(const AffineTransform& parentToWorld) {
    const Rect a = shownArea();
    return parentToWorld.after(AffineTransform::translation(a.origin.x, a.origin.y));
}

void CapturedScene::capture(Renderer& r, Scene* scene) {
    const Director& d = Director::instance();
    const int w = std::max(1, static_cast<int>(std::lround(d.frameSize().width)));
    const int h = std::max(1, static_cast<int>(std::lround(d.frameSize().height)));
    if (!picture_ || picture_->width() != w || picture_->height() != h) {
        picture_ = std::make_unique<RenderTarget>(w, h, d.contentScale(), d.viewOffset());
        texture_ = RefPtr<Texture>::retain(
            Texture::createWrapping(picture_->image(), {static_cast<float>(w), static_cast<float>(h)}, {1, 1}));
        kept_ = false;
    }
    scale_ = d.contentScale();
    offset_ = d.viewOffset();
    // The stage's backend keeps what it drew in the picture, so a scene that would draw
    // exactly what it drew last time (the outgoing scene is frozen for the whole
    // transition; an incoming one often stands still) is not drawn again. Anything else
    // handed in (the director's fingerprint, a recorder) sees the whole drawing as ever.
    const Stage& stage = Stage::instance();
    const bool keeping = stage.hasRenderer() && &r == &stage.renderer();
    uint64_t drawing = 0;
    if (keeping) {
        probe_.setWindowClip(false);
        probe_.start(d.frameSize(), scale_, offset_);
        probe_.setWindowClip(r.windowClip());
        if (scene) scene->visit(probe_, AffineTransform::identity());
        drawing = probe_.value();
        // Pictures drawn into since (a render texture the scene shows) may look different
        // under the same drawing.
        if (kept_ && drawing == drawing_ && &r == keeper_ && RenderTarget::offscreenWrites() == writesAfter_) return;
    }
    picture_->setMapping(scale_, offset_);
    r.pushTarget(picture_.get());
    r.clear({0, 0, 0, 0});
    if (scene) scene->visit(r, AffineTransform::identity());
    r.popTarget();
    if (keeping) {
        kept_ = true;
        drawing_ = drawing;
        keeper_ = &r;
        writesAfter_ = RenderTarget::offscreenWrites();
    }
}

Rect CapturedScene::shownRect() const {
    // The picture is the frame, and the frame is what is shown.
    if (!picture_) return {};
    return {0, 0, static_cast<float>(picture_->width()), static_cast<float>(picture_->height())};
}

GridMesh::Source CapturedScene::meshSource() const {
    GridMesh::Source s;
    s.texture = texture_.get();
    s.rect = shownRect();
    return s;
}

void CapturedScene::draw(Renderer& r, const AffineTransform& toWorld, uint8_t opacity) const {
    if (!texture_ || opacity == 0) return;
    const Rect area = shownArea();
    Quad q;
    q.texture = texture_.get();
    q.source = shownRect();
    q.size = area.size;
    q.transform = toWorld.after(AffineTransform::translation(area.origin.x, area.origin.y));
    q.opacity = opacity;
    MarginsOpen margins(r, true);
    r.drawQuad(q);
}

AffineTransform aroundPoint(Vec2 centre, float scaleX, float scaleY, float degrees, Vec2 shift) {
    const float rad = degrees * 3.14159265358979f / 180.0f;
    const float c = std::cos(rad), s = std::sin(rad);
    // Clockwise in a y-up space: x' = x cos + y sin, y' = -x sin + y cos.
    AffineTransform m{c * scaleX, -s * scaleX, s * scaleY, c * scaleY, 0, 0};
    // With no translation set yet, this shows where the centre would drift to; the translation
    // brings it back and adds the shift. Example: scale 2 without rotation moves (100, 50) to
    // (200, 100), so tx is -100 and ty is -50.
    const Vec2 moved = m.apply(centre);
    m.tx = centre.x - moved.x + shift.x;
    m.ty = centre.y - moved.y + shift.y;
    return m;
}

void drawCurtain(Renderer& r, Color3B color, uint8_t opacity) {
    if (opacity == 0) return;
    const Size win = windowSize();
    MarginsOpen margins(r, true);
    Quad q;
    q.size = {win.width * 3, win.height * 3};
    q.transform = AffineTransform::translation(-win.width, -win.height);
    q.color = color;
    q.opacity = opacity;
    r.drawQuad(q);
}

}  // namespace tw
