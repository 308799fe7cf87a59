#pragma once
// The scenes the director is replacing. From the moment a scene's replacement is asked
// for until it has left the stage, the scene is frozen: the scheduler and the action
// manager pass over every node of it, and the touch and key dispatchers over every
// layer of it, so nothing it set going can ask for another scene once the player (or
// anything else) has asked for one. It is still drawn as it stands. The outgoing scene
// of a transition stays frozen for the whole transition, the picture it leaves.
#include <utility>
#include <vector>

namespace tw {

class Node;
class Ref;

class FrozenScenes {
public:
    // The roots of the frozen trees (scenes); an empty list thaws everything.
    void set(std::vector<const Node*> roots) { roots_ = std::move(roots); }
    bool empty() const { return roots_.empty(); }
    // Whether `target` is a node of one of the frozen trees (a node outside any tree,
    // or anything else reference counted, never is).
    bool holds(const Ref* target) const;

private:
    std::vector<const Node*> roots_;
};

}  // namespace tw
