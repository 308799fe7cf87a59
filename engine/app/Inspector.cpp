/*
 * Keeps a registry of named variables, some tied to a node and some global, as typed pointers to
 * live memory and not as copies. Registering a name again replaces its entry in place, so a list
 * keeps the order of first registration. A node's entry goes when the node is destroyed; globals
 * stay until unwatchGlobal() or clear(), so their variables must live that long.
 */
#include "engine/app/Inspector.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace tw {
namespace {
Inspector* g_inspector = nullptr;
}

Inspector& Inspector::shared() {
    // Never destroyed: nodes freed during static destruction still report to it.
    if (!g_inspector) g_inspector = new Inspector();
    return *g_inspector;
}

void Inspector::setClassName(Node* node, std::string name) {
    if (!node) return;
    owners_[node].className = std::move(name);
}

const std::string* Inspector::className(const Node* node) const {
    auto it = owners_.find(node);
    // A node known only through its watches has an empty class name, and is answered with null
    // like an unknown node.
    if (it == owners_.end() || it->second.className.empty()) return nullptr;
    return &it->second.className;
}

void Inspector::put(std::vector<Watch>& list, Watch w) {
    auto same = std::find_if(list.begin(), list.end(), [&](const Watch& o) { return o.name == w.name; });
    if (same != list.end())
        *same = std::move(w);
    else
        list.push_back(std::move(w));
}

void Inspector::add(Node* owner, Watch w) {
    // Checked before owners_ is indexed, since indexing would create an entry for the refused
    // registration.
    if (!owner || !w.slot) {
        logError("Inspector: \"%s\" was registered without %s; ignored", w.name.c_str(),
                 owner ? "a variable" : "an owner");
        return;
    }
    put(owners_[owner].watches, std::move(w));
}

void Inspector::watchInt(Node* owner, const char* name, int* value) { add(owner, {name, Kind::Int, value}); }
void Inspector::watchFloat(Node* owner, const char* name, float* value) {
    add(owner, {name, Kind::Float, value});
}
void Inspector::watchBool(Node* owner, const char* name, bool* value) {
    add(owner, {name, Kind::Bool, value});
}

void Inspector::watchGlobalInt(const char* name, int* value) {
    // A null pointer is dropped without a log line here, unlike in add().
    if (value) put(globals_, {name, Kind::Int, value});
}
void Inspector::watchGlobalFloat(const char* name, float* value) {
    if (value) put(globals_, {name, Kind::Float, value});
}
void Inspector::watchGlobalBool(const char* name, bool* value) {
    if (value) put(globals_, {name, Kind::Bool, value});
}
void Inspector::watchGlobalIntArray(const char* name, int* first, size_t count) {
    // Only the address and the count are stored, so the array must really hold that many elements.
    if (first) put(globals_, {name, Kind::IntArray, first, count});
}
void Inspector::watchGlobalFloatArray(const char* name, float* first, size_t count) {
    if (first) put(globals_, {name, Kind::FloatArray, first, count});
}

void Inspector::unwatchGlobal(const char* name) {
    std::erase_if(globals_, [&](const Watch& w) { return w.name == name; });
}

const Inspector::Owner* Inspector::owner(const Node* node) const {
    auto it = owners_.find(node);
    return it == owners_.end() ? nullptr : &it->second;
}

void Inspector::nodeDestroyed(const Node* node) {
    // Looks at g_inspector directly, because shared() would create an inspector just to hear that
    // a node died. The entry has to go: a later node at the same address would otherwise inherit
    // these watches.
    if (!g_inspector || g_inspector->owners_.empty()) return;
    g_inspector->owners_.erase(node);
}

void Inspector::clear() {
    owners_.clear();
    globals_.clear();
}

}  // namespace tw
