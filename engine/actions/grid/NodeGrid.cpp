#include "engine/actions/grid/NodeGrid.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RenderTarget.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "engine/scene/Stage.h"

namespace tw {

NodeGrid* NodeGrid::create(GridMesh::Kind kind, GridSize size, Size area) {
    auto* g = new NodeGrid(kind, size, area);
    g->autorelease();
    return g;
}

NodeGrid::~NodeGrid() = default;

bool NodeGrid::drawThrough(Node& node, Renderer& r, const AffineTransform& parentToWorld) {
    if (capturing_) return false;
    const Size area = mesh_.area();
    if (area.width <= 0 || area.height <= 0) return false;
    const AffineTransform toWorld = parentToWorld.after(node.nodeToParentTransform());
    // As many pixels per local point as the node covers on screen, so the effect is as
    // sharp as the node itself; bounded so a huge scale cannot exhaust memory.
    const float frameScale = Stage::instance().contentScale();
    const float sx = std::hypot(toWorld.a, toWorld.b), sy = std::hypot(toWorld.c, toWorld.d);
    float density = frameScale * std::max(sx, sy);
    if (!(density > 0)) return true;  // drawn at no size: nothing shows
    constexpr float kMaxPixels = 4096;
    density = std::min(density, kMaxPixels / std::max(area.width, area.height));
    const int w = std::max(1, static_cast<int>(std::ceil(area.width * density - 1e-3f)));
    const int h = std::max(1, static_cast<int>(std::ceil(area.height * density - 1e-3f)));
    if (!picture_ || picture_->width() != w || picture_->height() != h) {
        picture_ = std::make_unique<RenderTarget>(w, h, density, Vec2{});
        texture_ = RefPtr<Texture>::retain(
            Texture::createWrapping(picture_->image(), {static_cast<float>(w), static_cast<float>(h)}, {1, 1}));
    }
    picture_->setMapping(density, {});

    r.pushTarget(picture_.get());
    r.clear({0, 0, 0, 0});
    capturing_ = true;
    // Drawn in its own local points: the node's transform is taken back out.
    node.visit(r, node.nodeToParentTransform().inverted());
    capturing_ = false;
    r.popTarget();

    GridMesh::Source source;
    source.texture = texture_.get();
    source.rect = {0, static_cast<float>(h) - area.height * density, area.width * density, area.height * density};
    mesh_.draw(r, source, toWorld, {});
    return true;
}

}  // namespace tw
