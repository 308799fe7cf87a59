#pragma once
// Named notifications inside the process: observers register a target and a member
// function under a name; a post calls every matching observer at once, on the main
// thread, in the order they registered.
//
// Adding and removing observers from inside a notification is safe: an observer
// removed during a post is not called afterwards, one added is called from the next
// post on. The centre keeps each observer's target alive but never alone: a target that
// nothing else holds any more is dropped (and so freed) at the centre's next use.
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

namespace tw {

class NotificationCenter {
public:
    static NotificationCenter& instance();

    // With a sender, only posts carrying that object reach the observer. Registering the
    // same target, selector and name twice keeps one registration.
    void addObserver(Ref* target, CallObjectSelector selector, const std::string& name, Ref* sender = nullptr);
    void removeObserver(Ref* target, const std::string& name);
    // Returns how many registrations went.
    size_t removeAllObservers(Ref* target);
    // `object` reaches the selectors as their argument and is kept alive for the post.
    void postNotification(const std::string& name, Ref* object = nullptr);
    size_t observerCount(const std::string& name) const;
    // Drops everything (tests, shutdown).
    void clear();

private:
    struct Observer {
        RefPtr<Ref> target;
        CallObjectSelector selector = nullptr;
        std::string name;
        Ref* sender = nullptr;  // compared only, never used
        bool removed = false;
    };
    void prune();
    void drop(std::vector<std::shared_ptr<Observer>>::iterator first);

    std::vector<std::shared_ptr<Observer>> observers_;
};

}  // namespace tw
