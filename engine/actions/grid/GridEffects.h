#pragma once
// Effects that bend a node as one piece (a vertex grid). Positions and radii are in the
// node's local points; amplitudes in points; `waves`, `twirls` count whole cycles over
// the duration. Every create() returns an autoreleased action.
#include "engine/actions/grid/GridAction.h"

namespace tw {

class VertexGridAction : public GridAction {
public:
    GridMesh::Kind meshKind() const override { return GridMesh::Kind::Vertices; }
};

// Every corner jitters within `range` points (and in height too when shakeZ).
class Shaky3D : public VertexGridAction {
public:
    static Shaky3D* create(float duration, GridSize grid, int range, bool shakeZ);
    void apply(GridMesh& mesh, float t) override;

private:
    int range_ = 0;
    bool shakeZ_ = false;
};

// Waves of height run diagonally across the node.
class Waves3D : public VertexGridAction {
public:
    static Waves3D* create(float duration, GridSize grid, int waves, float amplitude);
    void apply(GridMesh& mesh, float t) override;

private:
    int waves_ = 0;
    float amplitude_ = 0;
};

// The node turns over once around its vertical (FlipX3D) or horizontal (FlipY3D) centre
// line, showing its mirrored back at the end.
class FlipX3D : public VertexGridAction {
public:
    static FlipX3D* create(float duration);
    void apply(GridMesh& mesh, float t) override;
};

class FlipY3D : public VertexGridAction {
public:
    static FlipY3D* create(float duration);
    void apply(GridMesh& mesh, float t) override;
};

// Rings of height spread from `centre`, fading out towards `radius`.
class Ripple3D : public VertexGridAction {
public:
    static Ripple3D* create(float duration, GridSize grid, Vec2 centre, float radius, int waves, float amplitude);
    void apply(GridMesh& mesh, float t) override;

private:
    Vec2 centre_;
    float radius_ = 0;
    int waves_ = 0;
    float amplitude_ = 0;
};

// The inside wobbles in both directions; the edges stay put.
class Liquid : public VertexGridAction {
public:
    static Liquid* create(float duration, GridSize grid, int waves, float amplitude);
    void apply(GridMesh& mesh, float t) override;

private:
    int waves_ = 0;
    float amplitude_ = 0;
};

// Flat waves: `horizontal` moves corners up and down along x, `vertical` moves them
// sideways along y; the edges stay put.
class Waves : public VertexGridAction {
public:
    static Waves* create(float duration, GridSize grid, int waves, float amplitude, bool horizontal, bool vertical);
    void apply(GridMesh& mesh, float t) override;

private:
    int waves_ = 0;
    float amplitude_ = 0;
    bool horizontal_ = true, vertical_ = true;
};

// A swirl about `centre`, strongest there, that winds up and unwinds over the duration.
class Twirl : public VertexGridAction {
public:
    static Twirl* create(float duration, GridSize grid, Vec2 centre, int twirls, float amplitude);
    void apply(GridMesh& mesh, float t) override;

private:
    Vec2 centre_;
    int twirls_ = 0;
    float amplitude_ = 0;
};

// A magnifying lens of `radius` at `centre`.
class Lens3D : public VertexGridAction {
public:
    static Lens3D* create(float duration, GridSize grid, Vec2 centre, float radius);
    void apply(GridMesh& mesh, float t) override;
    void setLensStrength(float s) { strength_ = s; }

private:
    Vec2 centre_;
    float radius_ = 0;
    float strength_ = 0.7f;
};

}  // namespace tw
