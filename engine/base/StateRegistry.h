#pragma once
// The scene-state registry: scenes and the game name the state they keep, so that the
// headless driver's dumps can show it by name. A layer gives its class name; an owner
// node registers its member variables (numbers, flags and the nodes it keeps pointers
// to); the game registers its process-wide globals.
//
// Members are registered by address, so the registry reads the current value at dump
// time and follows a pointer member when it is reassigned. Member node pointers are
// only compared, never followed: a member left pointing at a freed node is harmless.
// Everything an owner registered goes away when the owner node is destroyed.
//
// Registration happens when a scene is built, not per frame; dumps are the only
// readers. Main thread only.
#include <cstddef>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace tw {

class Node;

class StateRegistry {
public:
    enum class Kind { Int, Float, Bool, IntArray, FloatArray, Node, NodeArray };

    struct Watch {
        std::string name;
        Kind kind;
        const void* slot;  // the variable, or the first element of an array
        size_t count = 1;  // elements of an array
        // Reads the pointer stored in a node slot as a Node* (the member's own type may
        // be any node class).
        Node* (*readNode)(const void* slot) = nullptr;
        size_t stride = 0;  // bytes between node slots of an array

        int intAt(size_t i) const { return static_cast<const int*>(slot)[i]; }
        float floatAt(size_t i) const { return static_cast<const float*>(slot)[i]; }
        bool boolValue() const { return *static_cast<const bool*>(slot); }
        Node* nodeAt(size_t i) const { return readNode(static_cast<const char*>(slot) + i * stride); }
    };

    struct Owner {
        std::string className;
        std::vector<Watch> watches;  // in registration order
    };

    static StateRegistry& instance();

    // The class name a layer (or any node) shows in dumps and paths.
    void setClassName(Node* node, std::string name);
    // Null when none was given.
    const std::string* className(const Node* node) const;

    // Member variables of `owner`. Registering a name again replaces the old entry.
    template <class T>
    void watchNode(Node* owner, const char* name, T** member) {
        static_assert(std::is_base_of_v<Node, T>, "watchNode takes a pointer to a node member");
        add(owner, nodeWatch<T>(name, member, 1));
    }
    template <class T>
    void watchNodeArray(Node* owner, const char* name, T** first, size_t count) {
        static_assert(std::is_base_of_v<Node, T>, "watchNodeArray takes an array of node pointers");
        add(owner, nodeWatch<T>(name, first, count, Kind::NodeArray));
    }
    void watchInt(Node* owner, const char* name, int* value);
    void watchFloat(Node* owner, const char* name, float* value);
    void watchBool(Node* owner, const char* name, bool* value);
    // A member array of ints (a colour's three channels), shown as one JSON array.
    void watchIntArray(Node* owner, const char* name, int* first, size_t count);

    // Process-wide variables, shown under "globals".
    void watchGlobalInt(const char* name, int* value);
    void watchGlobalFloat(const char* name, float* value);
    void watchGlobalBool(const char* name, bool* value);
    void watchGlobalIntArray(const char* name, int* first, size_t count);
    void watchGlobalFloatArray(const char* name, float* first, size_t count);
    void unwatchGlobal(const char* name);

    // What an owner registered; null when nothing.
    const Owner* owner(const Node* node) const;
    const std::vector<Watch>& globals() const { return globals_; }
    bool empty() const { return owners_.empty() && globals_.empty(); }

    // Drops everything `node` registered. Called by every node's destructor; costs one
    // check when nothing is registered.
    static void nodeDestroyed(const Node* node);
    // Drops every owner entry and every global (tests).
    void clear();

private:
    StateRegistry() = default;
    template <class T>
    static Watch nodeWatch(const char* name, T** slot, size_t count, Kind kind = Kind::Node) {
        Watch w{name, kind, slot, count};
        w.readNode = [](const void* p) -> Node* { return *static_cast<T* const*>(p); };
        w.stride = sizeof(T*);
        return w;
    }
    void add(Node* owner, Watch w);
    static void put(std::vector<Watch>& list, Watch w);

    std::unordered_map<const Node*, Owner> owners_;
    std::vector<Watch> globals_;
};

}  // namespace tw
