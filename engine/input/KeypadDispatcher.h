#pragma once
// The hardware keys: back (Android's back button, Esc or Backspace on the desktop) and
// menu. Every registered receiver hears each key, in the order they registered.
//
// As with touches, a reference-counted receiver is retained while registered, and
// registering or unregistering while a key is being delivered takes effect afterwards;
// a receiver removed mid-delivery is not called.
#include <functional>
#include <vector>

namespace tw {

class Ref;

class KeypadReceiver {
public:
    virtual ~KeypadReceiver() = default;
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
};

class KeypadDispatcher {
public:
    KeypadDispatcher() = default;
    ~KeypadDispatcher();
    KeypadDispatcher(const KeypadDispatcher&) = delete;
    KeypadDispatcher& operator=(const KeypadDispatcher&) = delete;

    // A receiver already registered stays registered once.
    void addReceiver(KeypadReceiver* receiver);
    void removeReceiver(KeypadReceiver* receiver);
    bool isRegistered(const KeypadReceiver* receiver) const;
    // Forgets every receiver without calling anyone.
    void removeAll();

    void dispatchBackKey();
    void dispatchMenuKey();

    // Receivers (reference-counted ones) for which this answers true are passed over, as
    // though not registered, for as long as it does; it is asked before each call (the
    // stage passes over the scenes being replaced). Empty: nobody is.
    void setPassedOver(std::function<bool(const Ref*)> passedOver) { passedOver_ = std::move(passedOver); }

private:
    struct Entry {
        KeypadReceiver* receiver;
        Ref* keep;
        bool removed = false;
    };
    struct Pending {
        bool add;
        KeypadReceiver* receiver;
        Ref* keep;
    };
    void dispatch(bool back);
    void insert(KeypadReceiver* r, Ref* keep);
    void erase(KeypadReceiver* r);
    void applyPending();
    void clearEverything();

    std::vector<Entry> receivers_;
    std::vector<Pending> pending_;
    int depth_ = 0;
    bool clearPending_ = false;
    std::function<bool(const Ref*)> passedOver_;
};

}  // namespace tw
