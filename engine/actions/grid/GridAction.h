#pragma once
// The base of grid and tile effects: an action that, while it runs, draws its node
// through a mesh and moves the mesh's corners with time. When it stops the node is
// drawn plainly again, exactly as before. The same effects drive the meshes of scene
// transitions through apply().
#include "engine/actions/Action.h"
#include "engine/actions/grid/GridMesh.h"
#include "engine/actions/grid/NodeGrid.h"
#include "engine/base/RefPtr.h"

namespace tw {

class GridAction : public ActionInterval {
public:
    ~GridAction() override;

    GridSize gridSize() const { return grid_; }
    virtual GridMesh::Kind meshKind() const = 0;

    // Gives the node a grid of this effect's shape (the one it has already when an
    // earlier effect of the same shape left it) and starts from its rest state.
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    // Puts `mesh` in the effect's state at progress t in 0..1. `prepare` comes once first,
    // for what is drawn once per run (random orders, shattering).
    virtual void prepare(GridMesh& mesh) {}
    virtual void apply(GridMesh& mesh, float t) = 0;

protected:
    GridAction() = default;
    bool initGrid(float duration, GridSize grid);

    GridSize grid_;
    RefPtr<NodeGrid> nodeGrid_;
};

}  // namespace tw
