/*
 * Climbs from a node to its topmost ancestor and looks for that among the frozen roots.
 */
#include "engine/scene/FrozenScenes.h"

#include <algorithm>

#include "engine/scene/Node.h"

namespace tw {

bool FrozenScenes::holds(const Ref* target) const {
    if (roots_.empty() || !target) return false;
    const auto* node = dynamic_cast<const Node*>(target);
    if (!node) return false;
    while (node->parent()) node = node->parent();
    // Roots are compared by address, never dereferenced.
    return std::find(roots_.begin(), roots_.end(), node) != roots_.end();
}

}  // namespace tw
