/*
 * Draws the old scene as a mesh of tiles that a grid action distorts over the new scene. The
 * create() functions only choose the action and its grid; onEnter() sizes the mesh from that grid,
 * so the effect has to be set before the scene is entered. Each frame until t reaches 1 then
 * captures the old scene, applies the effect for t to the mesh and draws it with the capture as
 * its source.
 */
#include "engine/app/transitions/TileTransitions.h"

#include <cmath>

#include "engine/scene/Scene.h"

namespace tw {
namespace {
// Twelve tiles across, square ones up the window.
GridSize squareTiles() {
    const Size win = windowSize();
    // A 960 by 640 window gives lround(12 * 640 / 960) = 8 rows. The inner max avoids dividing by
    // a zero width; the outer one leaves a very flat window one row.
    const int rows = std::max(1, static_cast<int>(std::lround(12 * win.height / std::max(1.0f, win.width))));
    return {12, rows};
}
constexpr int kStrips = 4;
}  // namespace

TileTransition::~TileTransition() = default;

GridSize TileTransition::gridSize() const { return effect_ ? effect_->gridSize() : GridSize{}; }

void TileTransition::setEffect(TileGridAction* effect) { effect_ = RefPtr<TileGridAction>::retain(effect); }

void TileTransition::onEnter() {
    TransitionScene::onEnter();
    if (!effect_) return;
    mesh_ = std::make_unique<GridMesh>(GridMesh::Kind::Tiles, effect_->gridSize(), shownArea().size);
    effect_->prepare(*mesh_);
}

void TileTransition::drawTransition(Renderer& r, const AffineTransform& parentToWorld, float t) {
    // Without an effect onEnter() makes no mesh, and the new scene is shown alone from the start.
    if (t >= 1 || !mesh_) return in_->visit(r, parentToWorld);
    // The new scene lies beneath; the old one is drawn over it in pieces.
    in_->visit(r, parentToWorld);
    if (!out_) return;
    picture_.capture(r, out_);
    // Reset before applying, so that distortion from the previous frame does not carry over.
    mesh_->reset();
    effect_->apply(*mesh_, t);
    MarginsOpen margins(r, true);
    mesh_->draw(r, picture_.meshSource(), onShownArea(parentToWorld), {});
}

TransitionTileWave* TransitionTileWave::create(float duration, Scene* incoming, TileWaveStart start) {
    auto* t = finishCreate(new TransitionTileWave(), duration, incoming);
    if (!t) return nullptr;
    t->start_ = start;
    const GridSize g = squareTiles();
    switch (start) {
        // A wave that starts at the top right runs towards the bottom left, and so on.
        case TileWaveStart::TopRight: t->setEffect(FadeOutBLTiles::create(duration, g)); break;
        case TileWaveStart::Top: t->setEffect(FadeOutDownTiles::create(duration, g)); break;
        case TileWaveStart::BottomLeft: t->setEffect(FadeOutTRTiles::create(duration, g)); break;
        case TileWaveStart::Bottom: t->setEffect(FadeOutUpTiles::create(duration, g)); break;
    }
    return t;
}

TransitionStrips* TransitionStrips::create(float duration, Scene* incoming, bool vertical) {
    auto* t = finishCreate(new TransitionStrips(), duration, incoming);
    if (!t) return nullptr;
    // Gives 4 columns, or 4 * 3 / 2 = 6 rows.
    if (vertical)
        t->setEffect(SplitCols::create(duration, kStrips));
    else
        t->setEffect(SplitRows::create(duration, kStrips * 3 / 2));
    return t;
}

TransitionTilesOff* TransitionTilesOff::create(float duration, Scene* incoming) {
    auto* t = finishCreate(new TransitionTilesOff(), duration, incoming);
    if (t) t->setEffect(TurnOffTiles::create(duration, squareTiles()));
    return t;
}

}  // namespace tw
