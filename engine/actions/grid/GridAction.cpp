/*
 * Ties a mesh effect to a node for the length of the action. Starting it finds or makes the node's
 * grid and calls prepare() once, each update passes the mesh to apply(), and stopping takes the
 * grid off.
 */
#include "engine/actions/grid/GridAction.h"

#include "engine/actions/grid/NodeGrid.h"
#include "engine/scene/Node.h"
#include "engine/scene/Stage.h"

namespace tw {

GridAction::~GridAction() = default;

bool GridAction::initGrid(float duration, GridSize grid) {
    // At least one cell each way, whatever the caller asks for.
    grid_ = {std::max(1, grid.cols), std::max(1, grid.rows)};
    return initWithDuration(duration);
}

void GridAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    nodeGrid_.reset();
    if (!target) return;
    Size area = target->contentSize();
    // A node without a size of its own gets a mesh as large as the window.
    if (area.width <= 0 || area.height <= 0)
        area = Stage::instance().winSize();
    NodeGrid* existing = target->grid();
    if (existing && existing->mesh().kind() == meshKind() && existing->mesh().size() == grid_ &&
        existing->mesh().area() == area) {
        nodeGrid_ = RefPtr<NodeGrid>::retain(existing);
        nodeGrid_->mesh().reset();
    } else {
        nodeGrid_ = RefPtr<NodeGrid>::retain(NodeGrid::create(meshKind(), grid_, area));
        target->setGrid(nodeGrid_.get());
    }
    prepare(nodeGrid_->mesh());
}

void GridAction::stop() {
    // A grid that someone else has since set on the node is left alone.
    if (target_ && nodeGrid_ && target_->grid() == nodeGrid_.get()) target_->setGrid(nullptr);
    nodeGrid_.reset();
    ActionInterval::stop();
}

void GridAction::update(float t) {
    if (nodeGrid_) apply(nodeGrid_->mesh(), t);
}

}  // namespace tw
