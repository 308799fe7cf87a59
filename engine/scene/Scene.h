#pragma once
#include "engine/scene/Node.h"

namespace tw {

// The root of what the director shows: window-sized, anchored at its centre but placed
// by its bottom-left corner.
class Scene : public Node {
public:
    // Autoreleased.
    static Scene* create();
    const char* typeName() const override { return "scene"; }

protected:
    Scene();
};

}  // namespace tw
