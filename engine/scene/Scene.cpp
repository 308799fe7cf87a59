/*
 * Builds an autoreleased root node sized to the stage's window when it is constructed.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/Stage.h"

namespace tw {

Scene* Scene::create() {
    auto* s = new Scene();
    s->autorelease();
    return s;
}

Scene::Scene() {
    ignoreAnchor_ = true;
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Stage::instance().winSize());
}

}  // namespace tw
