#include "engine/scene/Scene.h"

#include "engine/app/Director.h"

namespace tw {

Scene* Scene::create() {
    auto* s = new Scene();
    s->autorelease();
    return s;
}

Scene::Scene() {
    ignoreAnchor_ = true;
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::instance().winSize());
}

}  // namespace tw
