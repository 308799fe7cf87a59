#pragma once
// Messages from the host: JSON objects naming a selector and its parameters,
//   {"selector": "Name", "params": {...}}            (optionally "group": "Group")
// received on any thread and delivered on the main thread, through the task queue, to
// every handler registered under that name, with the parameters as a Value dictionary.
//
// A registration holds its target, but never alone: once nothing else holds the target
// (its scene is gone), the registration is dropped and the target freed, and messages
// for it are dropped as unregistered. Malformed messages and messages naming no
// registered selector are logged and dropped.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

namespace tw {

class Node;
class Value;

class HostBridge {
public:
    static HostBridge& instance();

    // The handler is called as (target->*handler)(target, params) with params a
    // Value dictionary (valid during the call; retain it to keep it). The target is a
    // node; the bridge sits below the scene graph, so it keeps it as the reference it
    // holds and the node pointer it hands back, both taken where the node's type is known.
    template <class NodeType>
    static void AddSelector(const std::string& group, const std::string& name, NodeType* target,
                            CallNodeDataSelector handler) {
        instance().addSelector(group, name, target, handler);
    }
    static void RemoveSelectorsInGroup(const std::string& group);

    template <class NodeType>
    void addSelector(const std::string& group, const std::string& name, NodeType* target,
                     CallNodeDataSelector handler) {
        add(group, name, target, target, handler);
    }
    void addSelector(const std::string& group, const std::string& name, std::nullptr_t, CallNodeDataSelector handler) {
        add(group, name, nullptr, nullptr, handler);
    }
    void removeSelectorsInGroup(const std::string& group);
    // Any thread. Parsing and delivery happen on the main thread.
    void receive(std::string json);
    // Main thread: parses and delivers at once (what the posted task does).
    void deliver(const std::string& json);
    size_t registrationCount();
    void clear();

private:
    struct Registration {
        std::string group, name;
        RefPtr<Ref> target;
        Node* node = nullptr;  // the same object as `target`
        CallNodeDataSelector handler = nullptr;
        bool removed = false;
    };
    void add(const std::string& group, const std::string& name, Ref* target, Node* node, CallNodeDataSelector handler);
    void prune();
    void drop(std::vector<std::shared_ptr<Registration>>::iterator first);

    std::vector<std::shared_ptr<Registration>> registrations_;
};

}  // namespace tw
