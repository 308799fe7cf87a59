/*
 * Keeps a table of named variables, per node and global, together with an optional class name for
 * each node. Registration stores the variable's address and kind, not its value, so the variable
 * must outlive its entry. Node entries go away through nodeDestroyed, globals through
 * unwatchGlobal, and clear() empties both. The table itself does no locking.
 */
#include "engine/base/StateRegistry.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace tw {
namespace {
StateRegistry* g_inspector = nullptr;
}

StateRegistry& StateRegistry::instance() {
    // Never destroyed: nodes freed during static destruction still report to it.
    if (!g_inspector) g_inspector = new StateRegistry();
    return *g_inspector;
}

void StateRegistry::setClassName(Node* node, std::string name) {
    if (!node) return;
    // Creates the node's entry if there is none yet; watches already registered stay.
    owners_[node].className = std::move(name);
}

const std::string* StateRegistry::className(const Node* node) const {
    auto it = owners_.find(node);
    if (it == owners_.end() || it->second.className.empty()) return nullptr;
    return &it->second.className;
}

void StateRegistry::put(std::vector<Watch>& list, Watch w) {
    // Names are unique within a list: registering "hp" again replaces the old entry in place, so
    // its position is kept and a stale address does not linger.
    auto same = std::find_if(list.begin(), list.end(), [&](const Watch& o) { return o.name == w.name; });
    if (same != list.end())
        *same = std::move(w);
    else
        list.push_back(std::move(w));
}

void StateRegistry::add(Node* owner, Watch w) {
    // Checked before owners_ is indexed, which would otherwise create an entry for a null node. If
    // both are missing, the message names the owner.
    if (!owner || !w.slot) {
        logError("StateRegistry: \"%s\" was registered without %s; ignored", w.name.c_str(),
                 owner ? "a variable" : "an owner");
        return;
    }
    put(owners_[owner].watches, std::move(w));
}

void StateRegistry::watchInt(Node* owner, const char* name, int* value) { add(owner, {name, Kind::Int, value}); }
void StateRegistry::watchIntArray(Node* owner, const char* name, int* first, size_t count) {
    add(owner, {name, Kind::IntArray, first, count});
}
void StateRegistry::watchFloat(Node* owner, const char* name, float* value) {
    add(owner, {name, Kind::Float, value});
}
void StateRegistry::watchBool(Node* owner, const char* name, bool* value) {
    add(owner, {name, Kind::Bool, value});
}

void StateRegistry::watchGlobalInt(const char* name, int* value) {
    // Unlike the per-node calls, the global ones skip a null address without a log line.
    if (value) put(globals_, {name, Kind::Int, value});
}
void StateRegistry::watchGlobalFloat(const char* name, float* value) {
    if (value) put(globals_, {name, Kind::Float, value});
}
void StateRegistry::watchGlobalBool(const char* name, bool* value) {
    if (value) put(globals_, {name, Kind::Bool, value});
}
void StateRegistry::watchGlobalIntArray(const char* name, int* first, size_t count) {
    if (first) put(globals_, {name, Kind::IntArray, first, count});
}
void StateRegistry::watchGlobalFloatArray(const char* name, float* first, size_t count) {
    if (first) put(globals_, {name, Kind::FloatArray, first, count});
}

void StateRegistry::unwatchGlobal(const char* name) {
    std::erase_if(globals_, [&](const Watch& w) { return w.name == name; });
}

const StateRegistry::Owner* StateRegistry::owner(const Node* node) const {
    auto it = owners_.find(node);
    return it == owners_.end() ? nullptr : &it->second;
}

void StateRegistry::nodeDestroyed(const Node* node) {
    // Uses the raw pointer and not instance(), so that destroying a node does not create the
    // registry. The node serves just as a lookup key here and is not dereferenced.
    if (!g_inspector || g_inspector->owners_.empty()) return;
    g_inspector->owners_.erase(node);
}

void StateRegistry::clear() {
    owners_.clear();
    globals_.clear();
}

}  // namespace tw
