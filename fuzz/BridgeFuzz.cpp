// Host message-bridge JSON: delivered on the main thread to a registered handler, which
// reads every parameter it is given.
#include <string>

#include "FuzzWorld.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/Value.h"
#include "engine/scene/Node.h"

using namespace tw;

namespace {

size_t walk(const Value* v) {
    if (!v) return 0;
    size_t n = v->asString().size() + static_cast<size_t>(v->asInt() & 1) + (v->asBool() ? 1 : 0);
    (void)v->asDouble();
    for (size_t i = 0; i < v->size(); ++i) n += walk(v->at(i));
    for (const auto& k : v->keys()) n += k.size() + walk(v->get(k));
    return n;
}

class Listener : public Node {
public:
    static Listener* create() {
        auto* l = new Listener();
        l->autorelease();
        return l;
    }
    void onMessage(Node*, void* params) {
        // What a handler does with what it is given: reads it all.
        seen += walk(static_cast<const Value*>(params));
    }
    size_t seen = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::World world;
    Listener* l = Listener::create();
    world.scene()->addChild(l);
    HostBridge::AddSelector("fuzz", "Name", l, callNodeDataSelector(&Listener::onMessage));
    HostBridge::AddSelector("fuzz", "Other", l, callNodeDataSelector(&Listener::onMessage));
    const std::string json(reinterpret_cast<const char*>(data), size);
    HostBridge::instance().receive(json);
    world.frames(1);
    HostBridge::instance().deliver(json);
    HostBridge::RemoveSelectorsInGroup("fuzz");
    HostBridge::instance().clear();
    return 0;
}
