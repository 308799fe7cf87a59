#pragma once
// Transitions that break the old scene into pieces over the new one: tiles going in a
// wave, strips moving apart, tiles switching off at random. Every create() returns an
// autoreleased transition (null without a scene).
#include "engine/actions/grid/TileEffects.h"
#include "engine/app/transitions/CapturedScene.h"

namespace tw {

// Where the wave of vanishing tiles starts.
enum class TileWaveStart { TopRight, Top, BottomLeft, Bottom };

class TileTransition : public EffectTransition {
public:
    ~TileTransition() override;
    // The tile effect driving the old scene's mesh.
    TileGridAction* effect() const { return effect_.get(); }
    // Tiles across and up the window.
    GridSize gridSize() const;

protected:
    TileTransition() = default;
    void onEnter() override;
    void drawTransition(Renderer& r, const AffineTransform& parentToWorld, float t) override;
    void setEffect(TileGridAction* effect);

    RefPtr<TileGridAction> effect_;
    std::unique_ptr<GridMesh> mesh_;
    CapturedScene picture_;
};

class TransitionTileWave : public TileTransition {
public:
    static TransitionTileWave* create(float duration, Scene* incoming, TileWaveStart start);
    TileWaveStart start() const { return start_; }

private:
    TransitionTileWave() = default;
    TileWaveStart start_ = TileWaveStart::TopRight;
};

// Vertical strips move apart up and down, or horizontal strips sideways.
class TransitionStrips : public TileTransition {
public:
    static TransitionStrips* create(float duration, Scene* incoming, bool vertical);

private:
    TransitionStrips() = default;
};

// The old scene's tiles switch off in a random order drawn from the engine's source.
class TransitionTilesOff : public TileTransition {
public:
    static TransitionTilesOff* create(float duration, Scene* incoming);

private:
    TransitionTilesOff() = default;
};

}  // namespace tw
