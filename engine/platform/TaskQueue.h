#pragma once
// The one door into the main thread: other threads post tasks here, and the director
// runs them at the start of the next frame, in the order they were posted.
#include <functional>
#include <mutex>
#include <vector>

namespace tw {

class TaskQueue {
public:
    static TaskQueue& instance();

    void post(std::function<void()> task);
    // Runs everything posted so far (tasks posted by a running task wait for the next call).
    void runPending();
    size_t pending() const;
    void clear();

private:
    TaskQueue() = default;
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
    std::vector<std::function<void()>> running_;
};

}  // namespace tw
