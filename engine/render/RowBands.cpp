#include "engine/render/RowBands.h"

#include <unistd.h>

#include <algorithm>
#include <thread>

namespace tw {

RowBands& RowBands::instance() {
    static RowBands bands(std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 0, 3));
    return bands;
}

RowBands::RowBands(int helpers) : owner_(static_cast<long>(getpid())) { setHelpers(helpers); }

RowBands::~RowBands() { stop(); }

bool RowBands::forked() const { return owner_ != static_cast<long>(getpid()); }

void RowBands::stop() {
    if (forked()) {
        // The threads and whatever state the lock was in stayed with the parent.
        threads_.clear();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (pthread_t t : threads_) pthread_join(t, nullptr);
    threads_.clear();
    stopping_ = false;
}

namespace {
struct HelperStart {
    RowBands* bands;
    unsigned seen;
    void (RowBands::*loop)(unsigned);
};
}  // namespace

void RowBands::setHelpers(int helpers) {
    helpers = std::clamp(helpers, 0, 15);
    if (helpers == static_cast<int>(threads_.size()) && !forked()) return;
    stop();
    if (forked()) return;
    for (int i = 0; i < helpers; ++i) {
        // A helper starts counting from the runs so far: the next run is its first, even
        // when the thread gets going only after that run has begun.
        auto* start = new HelperStart{this, generation_, &RowBands::helperLoop};
        pthread_t t;
        const int failed = pthread_create(
            &t, nullptr,
            [](void* arg) -> void* {
                const HelperStart s = *static_cast<HelperStart*>(arg);
                delete static_cast<HelperStart*>(arg);
                (s.bands->*s.loop)(s.seen);
                return nullptr;
            },
            start);
        if (failed) {
            delete start;
            break;  // fewer helpers: the caller takes what they would have
        }
        threads_.push_back(t);
    }
}

void RowBands::takeBands() {
    const std::vector<int>& cuts = *cuts_;
    const int bands = static_cast<int>(cuts.size()) - 1;
    for (int b = next_.fetch_add(1); b < bands; b = next_.fetch_add(1)) (*work_)(b, cuts[b], cuts[b + 1]);
}

void RowBands::helperLoop(unsigned seen) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) return;
        seen = generation_;
        lock.unlock();
        takeBands();
        lock.lock();
        if (--pending_ == 0) done_.notify_one();
    }
}

void RowBands::run(const std::vector<int>& cuts, const std::function<void(int, int, int)>& work) {
    if (cuts.size() < 2) return;
    // After a fork the helpers belong to the parent: this process draws alone.
    const bool alone = threads_.empty() || forked();
    const int bands = static_cast<int>(cuts.size()) - 1;
    if (alone || bands == 1) {
        for (int b = 0; b < bands; ++b) work(b, cuts[b], cuts[b + 1]);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        cuts_ = &cuts;
        work_ = &work;
        next_.store(0);
        pending_ = static_cast<int>(threads_.size());
        ++generation_;
    }
    wake_.notify_all();
    takeBands();
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return pending_ == 0; });
    cuts_ = nullptr;
    work_ = nullptr;
}

}  // namespace tw
