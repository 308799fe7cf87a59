#pragma once
// The one way a screen is made: a layer class gives itself
//
//   static tw::Scene* scene() { return SceneMaker::scene<MyScreen>(); }
//   static MyScreen* create() { return SceneMaker::create<MyScreen>(); }
//
// keeps its constructor and `bool init()` protected, and names `friend struct SceneMaker;`.
#include "engine/base/Geometry.h"
#include "engine/scene/Scene.h"

struct SceneMaker {
    // Autoreleased: a new layer after its init(); null when init() fails (nothing leaks).
    template <class Layer>
    static Layer* create() {
        auto* layer = new Layer();
        if (!layer->init()) {
            layer->release();
            return nullptr;
        }
        layer->autorelease();
        return layer;
    }
    // Autoreleased: a scene holding one new layer (empty if the layer could not be made).
    template <class Layer>
    static tw::Scene* scene() {
        tw::Scene* scene = tw::Scene::create();
        if (Layer* layer = Layer::create()) scene->addChild(layer);
        return scene;
    }
};

// Every screen logs where the finger is, x then y, as "%f" each.
void logTouchPoint(tw::Point point);
