// The bench binary's entry: counts heap allocations for the idle-frame check and, after
// the run, prints how the engine's heavy frame compares with its pixman-only floor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>

#include "AllocationCounter.h"

namespace {
std::atomic<uint64_t> g_allocations{0};

void* counted(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* countedAligned(std::size_t n, std::align_val_t al) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = static_cast<std::size_t>(al);
    if (void* p = std::aligned_alloc(a, (n + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}

// Keeps each benchmark's time per iteration for the ratio printed at the end: processor
// time of the benchmark's thread and, since the renderer may share a frame out among
// helper threads, wall-clock time too. The goal holds when both ratios meet it.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
                times_[r.benchmark_name()] = r.GetAdjustedCPUTime();
                wallTimes_[r.benchmark_name()] = r.GetAdjustedRealTime();
            }
    }
    void printRatio(const char* engine, const char* floor) const {
        auto e = times_.find(engine), f = times_.find(floor);
        if (e == times_.end() || f == times_.end() || f->second <= 0) return;
        const double ratio = e->second / f->second;
        const double wall = wallTimes_.at(engine) / wallTimes_.at(floor);
        std::printf("%s / %s = %.3f, wall clock %.3f (goal <= 1.30: %s)\n", engine, floor, ratio, wall,
                    std::max(ratio, wall) <= 1.3 ? "met" : "missed");
    }

private:
    std::map<std::string, double> times_, wallTimes_;
};
}  // namespace

namespace bench {
uint64_t allocationCount() { return g_allocations.load(std::memory_order_relaxed); }
}  // namespace bench

void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
void* operator new(std::size_t n, std::align_val_t a) { return countedAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return countedAligned(n, a); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("BM_HeavyFrame", "BM_HeavyFrameFloor");
    reporter.printRatio("BM_Phase1Frame", "BM_Phase1FrameFloor");
    reporter.printRatio("BM_Phase2Frame", "BM_Phase2FrameFloor");
    benchmark::Shutdown();
    return 0;
}
