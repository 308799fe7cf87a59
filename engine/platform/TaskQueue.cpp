/*
 * Posting appends to tasks_ under the mutex; runPending swaps that list into running_ and calls
 * the tasks with the mutex released, so a task may post, or block other work, without a deadlock.
 */
#include "engine/platform/TaskQueue.h"

namespace tw {

TaskQueue& TaskQueue::instance() {
    static TaskQueue q;
    return q;
}

void TaskQueue::post(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
}

void TaskQueue::runPending() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (tasks_.empty()) return;
        running_.swap(tasks_);
    }
    for (auto& t : running_) t();
    running_.clear();
}

size_t TaskQueue::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tasks_.size();
}

void TaskQueue::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.clear();
}

}  // namespace tw
