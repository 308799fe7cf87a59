#pragma once
// (Being filled in: the input work replaces this file.)
namespace tw {

class KeypadDispatcher {
public:
    void removeAll() {}
};

}  // namespace tw
