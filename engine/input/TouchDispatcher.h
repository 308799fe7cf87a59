#pragma once
// Touch dispatch: targeted receivers (one touch at a time, by priority, may swallow what
// they claim) see each touch first; the all-at-once receivers then get the set of
// touches that is left.
// (Being filled in: the input work replaces this file.)

namespace tw {

class TouchDispatcher {
public:
    void setDispatchEnabled(bool on) { enabled_ = on; }
    bool isDispatchEnabled() const { return enabled_; }
    void removeAll() {}

private:
    bool enabled_ = true;
};

}  // namespace tw
