/*
 * Turns JSON text from the host into calls on registered handlers. A message goes from receive
 * through the task queue to deliver, which parses and checks it, collects the matching
 * registrations and calls each with one dictionary built by toValue. Registrations leave the list
 * through drop, which flags them as removed before releasing their targets, so a delivery in
 * progress can tell which of its collected entries are still wanted. The list has no lock, so
 * everything except receive belongs on the main thread.
 */
#include "engine/platform/HostBridge.h"

#include <jansson.h>

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/platform/TaskQueue.h"
#include "engine/platform/Value.h"

namespace tw {
namespace {

// Converts depth first, children before they are stored in their parent: {"a": [1, 2.5, null]}
// becomes a dictionary whose "a" is an array of an integer, a double and a null value. A JSON null
// becomes a Value too, so array positions and keys are kept.
Value* toValue(json_t* j) {
    switch (json_typeof(j)) {
        case JSON_OBJECT: {
            Value* d = Value::createDictionary();
            const char* key;
            json_t* item;
            json_object_foreach(j, key, item) d->set(key, toValue(item));
            return d;
        }
        case JSON_ARRAY: {
            Value* a = Value::createArray();
            size_t i;
            json_t* item;
            json_array_foreach(j, i, item) a->append(toValue(item));
            return a;
        }
        case JSON_STRING: return Value::create(std::string(json_string_value(j), json_string_length(j)));
        case JSON_INTEGER: return Value::create(static_cast<int64_t>(json_integer_value(j)));
        case JSON_REAL: return Value::create(json_real_value(j));
        case JSON_TRUE: return Value::create(true);
        case JSON_FALSE: return Value::create(false);
        case JSON_NULL: break;
    }
    return Value::createNull();
}

struct JsonFree {
    void operator()(json_t* j) const { json_decref(j); }
};

// Long messages are cut in the log so one bad host cannot flood it.
std::string excerpt(const std::string& s) { return s.size() > 200 ? s.substr(0, 200) + "..." : s; }

}  // namespace

HostBridge& HostBridge::instance() {
    static HostBridge bridge;
    return bridge;
}

void HostBridge::RemoveSelectorsInGroup(const std::string& group) { instance().removeSelectorsInGroup(group); }

void HostBridge::drop(std::vector<std::shared_ptr<Registration>>::iterator first) {
    // Out of the list before any target goes: its destructor may call back in here.
    std::vector<std::shared_ptr<Registration>> gone(std::make_move_iterator(first),
                                                    std::make_move_iterator(registrations_.end()));
    registrations_.erase(first, registrations_.end());
    // Every flag is set before the first release, because a destructor run by the next loop may
    // re-enter the bridge and must find the whole batch marked.
    for (auto& r : gone) r->removed = true;
    for (auto& r : gone) r->target.reset();
}

// A reference count of 1 is the registration's own hold on the target. Such entries are moved
// behind the live ones, whose order is kept, and drop cuts off that tail.
void HostBridge::prune() {
    drop(std::stable_partition(registrations_.begin(), registrations_.end(), [](const auto& r) {
        return !r->removed && r->target && r->target->referenceCount() > 1;
    }));
}

// Adding the same handler twice makes two registrations, and a matching message then calls it
// twice.
void HostBridge::add(const std::string& group, const std::string& name, Ref* target, Node* node,
                     CallNodeDataSelector handler) {
    prune();
    if (!target || !handler) {
        logError("Bridge: selector \"%s\" of group \"%s\" needs a target and a handler; not added", name.c_str(),
                 group.c_str());
        return;
    }
    auto r = std::make_shared<Registration>();
    r->group = group;
    r->name = name;
    r->target = RefPtr<Ref>::retain(target);
    r->node = node;
    r->handler = handler;
    registrations_.push_back(std::move(r));
}

// The match is exact: an empty group removes only entries registered under an empty group, whereas
// in a message an empty group matches them all.
void HostBridge::removeSelectorsInGroup(const std::string& group) {
    drop(std::stable_partition(registrations_.begin(), registrations_.end(),
                               [&](const auto& r) { return r->group != group; }));
    prune();
}

void HostBridge::receive(std::string json) {
    TaskQueue::instance().post([json = std::move(json)] { HostBridge::instance().deliver(json); });
}

void HostBridge::deliver(const std::string& json) {
    json_error_t error;
    // Repeated keys in an object count as a parse error. The values fetched from root below are
    // borrowed and stay valid only while root lives.
    std::unique_ptr<json_t, JsonFree> root(json_loadb(json.data(), json.size(), JSON_REJECT_DUPLICATES, &error));
    if (!root) {
        logError("Bridge: message is not JSON (%s at line %d, column %d); dropped: %s", error.text, error.line,
                 error.column, excerpt(json).c_str());
        return;
    }
    if (!json_is_object(root.get())) {
        logError("Bridge: message is not a JSON object; dropped: %s", excerpt(json).c_str());
        return;
    }
    json_t* selector = json_object_get(root.get(), "selector");
    json_t* group = json_object_get(root.get(), "group");
    json_t* params = json_object_get(root.get(), "params");
    if (!json_is_string(selector) || json_string_length(selector) == 0) {
        logError("Bridge: message names no selector (\"selector\" must be a non-empty string); dropped: %s",
                 excerpt(json).c_str());
        return;
    }
    // A null "group" is refused here, while a null "params" is accepted below and treated as
    // absent.
    if (group && !json_is_string(group)) {
        logError("Bridge: \"group\" must be a string; dropped: %s", excerpt(json).c_str());
        return;
    }
    if (params && !json_is_object(params) && !json_is_null(params)) {
        logError("Bridge: \"params\" must be an object; dropped: %s", excerpt(json).c_str());
        return;
    }
    std::string name = json_string_value(selector);
    std::string groupName = group ? json_string_value(group) : "";

    prune();
    // Handlers may add or remove registrations while they run, so the loop works on this copy of
    // shared pointers. A handler added during delivery first hears the next message.
    std::vector<std::shared_ptr<Registration>> targets;
    for (auto& r : registrations_)
        if (r->name == name && (groupName.empty() || r->group == groupName)) targets.push_back(r);
    if (targets.empty()) {
        logError("Bridge: no registered selector \"%s\"%s; message dropped", name.c_str(),
                 groupName.empty() ? "" : (" in group \"" + groupName + "\"").c_str());
        return;
    }
    Value* data = params && json_is_object(params) ? toValue(params) : Value::createDictionary();
    // All handlers get this same dictionary, so it is held until the last returns; a change made
    // by one is seen by the next.
    RefPtr<Value> keep = RefPtr<Value>::retain(data);
    for (auto& r : targets) {
        if (r->removed) continue;  // a handler before it removed it
        // This extra reference keeps the target alive through its own call, even if the handler
        // removes its registration.
        RefPtr<Ref> target = r->target;
        Ref* self = target.get();
        (self->*r->handler)(r->node, data);
    }
}

// Pruning first means that merely asking for the count can release targets and run their
// destructors.
size_t HostBridge::registrationCount() {
    prune();
    return registrations_.size();
}

void HostBridge::clear() { drop(registrations_.begin()); }

}  // namespace tw
