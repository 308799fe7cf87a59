#pragma once
#include <cstddef>
#include <vector>

namespace tw {

class Ref;

// The one pool of the process: every autoreleased object is released once when the
// director drains it at the end of a frame.
class AutoreleasePool {
public:
    static AutoreleasePool& instance();

    void add(Ref* object);
    // Releases everything added so far. Objects autoreleased while draining (by
    // destructors) are released in the same drain.
    void drain();
    bool contains(const Ref* object) const;
    size_t size() const { return objects_.size(); }

private:
    AutoreleasePool() { objects_.reserve(256); draining_.reserve(256); }
    std::vector<Ref*> objects_;
    std::vector<Ref*> draining_;
};

}  // namespace tw
