#pragma once
// Effects that break a node into tiles (a tiled grid). Every create() returns an
// autoreleased action.
#include <vector>

#include "engine/actions/grid/GridAction.h"

namespace tw {

class TileGridAction : public GridAction {
public:
    GridMesh::Kind meshKind() const override { return GridMesh::Kind::Tiles; }
};

// Every tile corner jitters within `range` points, anew each frame.
class ShakyTiles3D : public TileGridAction {
public:
    static ShakyTiles3D* create(float duration, GridSize grid, int range, bool shakeZ);
    void apply(GridMesh& mesh, float t) override;

private:
    int range_ = 0;
    bool shakeZ_ = false;
};

// The tiles crack apart once, at random within `range`, and stay so.
class ShatteredTiles3D : public TileGridAction {
public:
    static ShatteredTiles3D* create(float duration, GridSize grid, int range, bool shatterZ);
    void prepare(GridMesh& mesh) override;
    void apply(GridMesh& mesh, float t) override;

private:
    int range_ = 0;
    bool shatterZ_ = false;
    std::vector<Tile> shattered_;
};

// The tiles slide to shuffled places, in an order drawn from `seed`.
class ShuffleTiles : public TileGridAction {
public:
    static ShuffleTiles* create(float duration, GridSize grid, unsigned seed);
    void prepare(GridMesh& mesh) override;
    void apply(GridMesh& mesh, float t) override;
    // Where tile n (row-major) ends up, as a row-major index.
    const std::vector<int>& destinations() const { return destination_; }

private:
    unsigned seed_ = 0;
    std::vector<int> destination_;
};

// The tiles shrink and fade away in a wave. Each tile has a place 0..1 along the wave
// (0 goes first); the wave takes the whole duration to pass.
class FadeOutTiles : public TileGridAction {
public:
    void apply(GridMesh& mesh, float t) override;
    // How far along tile (i, j) is gone at progress t: 0 whole, 1 gone.
    float tileProgress(int i, int j, float t) const;

protected:
    virtual float place(int i, int j) const = 0;
};

// Towards the top right: the bottom-left corner goes first.
class FadeOutTRTiles : public FadeOutTiles {
public:
    static FadeOutTRTiles* create(float duration, GridSize grid);
protected:
    float place(int i, int j) const override;
};
// Towards the bottom left: the top-right corner goes first.
class FadeOutBLTiles : public FadeOutTiles {
public:
    static FadeOutBLTiles* create(float duration, GridSize grid);
protected:
    float place(int i, int j) const override;
};
// Upwards: the bottom row goes first.
class FadeOutUpTiles : public FadeOutTiles {
public:
    static FadeOutUpTiles* create(float duration, GridSize grid);
protected:
    float place(int i, int j) const override;
};
// Downwards: the top row goes first.
class FadeOutDownTiles : public FadeOutTiles {
public:
    static FadeOutDownTiles* create(float duration, GridSize grid);
protected:
    float place(int i, int j) const override;
};

// The tiles switch off one by one in a random order (drawn from `seed`, or from the
// engine's random source when none is given), the last one at the end.
class TurnOffTiles : public TileGridAction {
public:
    static TurnOffTiles* create(float duration, GridSize grid);
    static TurnOffTiles* create(float duration, GridSize grid, unsigned seed);
    void prepare(GridMesh& mesh) override;
    void apply(GridMesh& mesh, float t) override;
    // Row-major tile indices in the order they switch off.
    const std::vector<int>& order() const { return order_; }

private:
    bool seeded_ = false;
    unsigned seed_ = 0;
    std::vector<int> order_;
};

// Whole tiles ride waves of height.
class WavesTiles3D : public TileGridAction {
public:
    static WavesTiles3D* create(float duration, GridSize grid, int waves, float amplitude);
    void apply(GridMesh& mesh, float t) override;

private:
    int waves_ = 0;
    float amplitude_ = 0;
};

// Tiles jump up and down, neighbours in opposite step.
class JumpTiles3D : public TileGridAction {
public:
    static JumpTiles3D* create(float duration, GridSize grid, int jumps, float amplitude);
    void apply(GridMesh& mesh, float t) override;

private:
    int jumps_ = 0;
    float amplitude_ = 0;
};

// Rows slide out sideways, neighbours in opposite directions, leaving by the end.
class SplitRows : public TileGridAction {
public:
    static SplitRows* create(float duration, int rows);
    void apply(GridMesh& mesh, float t) override;
};

// Columns slide out up and down, neighbours in opposite directions.
class SplitCols : public TileGridAction {
public:
    static SplitCols* create(float duration, int cols);
    void apply(GridMesh& mesh, float t) override;
};

}  // namespace tw
