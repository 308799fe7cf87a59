#pragma once
// Shared pieces of the action tests: a node in a known state on the running scene, and
// an action that records how a composite drives it.
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/scene/Node.h"
#include "support/EngineFixture.h"

namespace tw::test {

class ActionTest : public EngineTest {
protected:
    // On stage at (10, 20), scale 2, rotation 90, opacity 55, colour (200, 100, 0).
    Node* stagedNode() {
        Node* n = Node::create();
        n->setPosition(10, 20);
        n->setScale(2);
        n->setRotation(90);
        n->setOpacity(55);
        n->setColor({200, 100, 0});
        scene()->addChild(n);
        return n;
    }
};

// Counts starts, stops and updates, and remembers the last progress it was given.
class ProbeAction : public ActionInterval {
public:
    static ProbeAction* create(float duration) {
        auto* p = new ProbeAction();
        p->initWithDuration(duration);
        p->autorelease();
        return p;
    }
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        ++starts;
    }
    void stop() override {
        ++stops;
        ActionInterval::stop();
    }
    void update(float t) override {
        ++updates;
        last = t;
    }
    int starts = 0, stops = 0, updates = 0;
    float last = -1;
};

}  // namespace tw::test
