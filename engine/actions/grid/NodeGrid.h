#pragma once
// What a node is drawn through while a grid effect runs on it: the node and its children
// are first drawn into a picture of their own (local points, at the pixel density they
// have on screen), then that picture is drawn through the effect's mesh.
#include <memory>

#include "engine/actions/grid/GridMesh.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Ref.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Texture.h"

namespace tw {

class Node;

class NodeGrid : public Ref {
public:
    // Autoreleased. The mesh spans the node's content size (the window for a node of no size).
    static NodeGrid* create(GridMesh::Kind kind, GridSize size, Size area);
    ~NodeGrid() override;

    GridMesh& mesh() { return mesh_; }
    const GridMesh& mesh() const { return mesh_; }

    // Draws `node` through the mesh. False while the node is being drawn into the
    // grid's own picture: then the node draws itself as usual.
    bool drawThrough(Node& node, Renderer& r, const AffineTransform& parentToWorld);

private:
    NodeGrid(GridMesh::Kind kind, GridSize size, Size area) : mesh_(kind, size, area) {}

    GridMesh mesh_;
    std::unique_ptr<RenderTarget> picture_;
    RefPtr<Texture> texture_;
    bool capturing_ = false;
};

}  // namespace tw
