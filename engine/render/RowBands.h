#pragma once
// Pixel work cut into bands of rows, shared between the calling (main) thread and a few
// helper threads, and finished before the call returns. Nothing else runs on the helpers:
// they only fill pixels of rows no other band touches, so a banded draw gives exactly the
// bits a single-threaded one gives, and the engine stays single-threaded to everything
// above the renderer.
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace tw {

class RowBands {
public:
    // The process's bands, with as many helpers as the machine has spare cores (three
    // at most) until setHelpers says otherwise.
    static RowBands& instance();

    explicit RowBands(int helpers);
    ~RowBands();
    RowBands(const RowBands&) = delete;
    RowBands& operator=(const RowBands&) = delete;

    // 0: the caller does everything. A forked child process keeps none of its parent's
    // helpers and makes none: it draws alone.
    void setHelpers(int helpers);
    int helpers() const { return static_cast<int>(threads_.size()); }

    // Runs work(band, y0, y1) for consecutive bands cutting [cuts[0], cuts.back()): band i
    // is [cuts[i], cuts[i + 1]). The caller and the helpers take the bands in turn, each
    // the next one left, so a slow band does not hold the others up. Returns when every
    // band is done.
    void run(const std::vector<int>& cuts, const std::function<void(int band, int y0, int y1)>& work);

private:
    void helperLoop(unsigned seen);
    void takeBands();
    void stop();
    bool forked() const;

    std::vector<pthread_t> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::vector<int>* cuts_ = nullptr;
    const std::function<void(int, int, int)>* work_ = nullptr;
    unsigned generation_ = 0;
    std::atomic<int> next_{0};
    int pending_ = 0;
    bool stopping_ = false;
    long owner_ = 0;  // the process that made the helpers (a forked child has none)
};

}  // namespace tw
