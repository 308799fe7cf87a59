#pragma once
// Scenes the transition tests play with: a layer that reports whether it is on stage, hears
// touches and ticks, solid-colour scenes for pixel checks, and picture scenes whose
// orientation is plain to see in screenshots.
#include <memory>

#include "engine/app/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Texture.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace tw::test {

struct Probe {
    int touches = 0;
    int ticks = 0;
    bool alive = true;
};

class ProbeLayer : public Layer {
public:
    static ProbeLayer* create(std::shared_ptr<Probe> probe) {
        auto* l = new ProbeLayer(std::move(probe));
        l->setTouchEnabled(true);
        l->scheduleUpdate();
        l->autorelease();
        return l;
    }
    ~ProbeLayer() override { probe_->alive = false; }
    void touchesBegan(const TouchSet&, TouchEvent*) override { ++probe_->touches; }
    void update(float) override { ++probe_->ticks; }

private:
    explicit ProbeLayer(std::shared_ptr<Probe> p) : probe_(std::move(p)) {}
    std::shared_ptr<Probe> probe_;
};

// A scene of one probe layer over a solid colour.
inline Scene* probeScene(std::shared_ptr<Probe> probe, Color4B color) {
    Scene* s = Scene::create();
    s->addChild(ColorLayer::create(color));
    s->addChild(ProbeLayer::create(std::move(probe)));
    return s;
}

inline void tapAt(Vec2 p) {
    auto& d = Director::instance().touchDispatcher();
    d.handleTouchesInPoints(TouchPhase::Began, {1}, {p});
    d.handleTouchesInPoints(TouchPhase::Ended, {1}, {p});
}

}  // namespace tw::test
