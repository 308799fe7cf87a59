// The bench binary's entry: counts heap allocations for the idle-frame checks and, after
// the run, prints how each benchmark with a floor compares with it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>

#include <unistd.h>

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

// Shows the run in the format Google Benchmark's own flags ask for and keeps each
// benchmark's time per iteration, so that every benchmark with a floor (the same name with
// "Floor" after the function name, e.g. BM_HeavyFrame and BM_HeavyFrameFloor, or
// BM_X/8 and BM_XFloor/8) is printed beside it at the end.
class FloorReporter : public benchmark::BenchmarkReporter {
public:
    explicit FloorReporter(const std::string& format) {
        if (format == "json")
            inner_ = std::make_unique<benchmark::JSONReporter>();
        else if (format == "csv")
            inner_ = csvReporter();
        else
            inner_ = std::make_unique<benchmark::ConsoleReporter>(
                isatty(fileno(stdout)) ? benchmark::ConsoleReporter::OO_ColorTabular
                                       : benchmark::ConsoleReporter::OO_Tabular);
        // Machine-readable output keeps standard output to itself.
        ratios_ = format == "json" || format == "csv" ? stderr : stdout;
    }
    bool ReportContext(const Context& context) override { return inner_->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        inner_->ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            times_[r.benchmark_name()] = r.GetAdjustedCPUTime();
            realMs_[r.benchmark_name()] = r.GetAdjustedRealTime() * toMs(r.time_unit);
            for (const auto& [counter, value] : r.counters) counters_[r.benchmark_name() + ":" + counter] = value;
        }
    }
    void Finalize() override { inner_->Finalize(); }

    // Goals of their own: a counter at least some value, or a wall time at most some
    // milliseconds.
    void printGoals() const {
        struct AtLeast {
            const char* benchmark;
            const char* counter;
            double value;
        };
        static constexpr AtLeast kCounters[] = {{"BM_HeadlessPlaythrough", "x_real_time", 50}};
        for (const AtLeast& g : kCounters) {
            auto c = counters_.find(std::string(g.benchmark) + ":" + g.counter);
            if (c == counters_.end()) continue;
            std::fprintf(ratios_, "%s %s = %.1f (goal >= %.0f: %s)\n", g.benchmark, g.counter, c->second, g.value,
                         c->second >= g.value ? "met" : "missed");
        }
        struct AtMost {
            const char* benchmark;
            double ms;
        };
        static constexpr AtMost kTimes[] = {{"BM_Shot", 20}};
        for (const AtMost& g : kTimes) {
            auto t = realMs_.find(g.benchmark);
            if (t == realMs_.end()) continue;
            std::fprintf(ratios_, "%s = %.2f ms (goal <= %.0f ms: %s)\n", g.benchmark, t->second, g.ms,
                         t->second <= g.ms ? "met" : "missed");
        }
    }

    void printRatios() const {
        for (const auto& [name, floorTime] : times_) {
            const std::size_t slash = name.find('/');
            const std::string function = name.substr(0, slash);
            if (function.size() <= 5 || function.compare(function.size() - 5, 5, "Floor") != 0) continue;
            const std::string engine =
                function.substr(0, function.size() - 5) + (slash == std::string::npos ? "" : name.substr(slash));
            auto e = times_.find(engine);
            if (e == times_.end() || floorTime <= 0) continue;
            const double goal = goalFor(engine);
            // Processor time misses what helper threads do, wall time what the machine's
            // other work adds: the goal holds when both meet it.
            const double ratio = e->second / floorTime;
            const double wall = realMs_.at(engine) / std::max(realMs_.at(name), 1e-12);
            std::fprintf(ratios_, "%s / %s = %.3f, wall %.3f (goal <= %.2f: %s)\n", engine.c_str(), name.c_str(), ratio,
                         wall, goal, ratio <= goal && wall <= goal ? "met" : "missed");
        }
    }

private:
    // The library marks its CSV output as going away but still offers it under its flag.
    static std::unique_ptr<benchmark::BenchmarkReporter> csvReporter() {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        return std::make_unique<benchmark::CSVReporter>();
#pragma GCC diagnostic pop
    }
    // Most frames must stay within 1.3 x their floor; the exceptions are named here.
    static double goalFor(const std::string& engine) {
        static const std::map<std::string, double> kGoals = {{"BM_TitleSqueezing", 2.0}};
        auto g = kGoals.find(engine.substr(0, engine.find('/')));
        return g == kGoals.end() ? 1.3 : g->second;
    }
    std::unique_ptr<benchmark::BenchmarkReporter> inner_;
    std::FILE* ratios_ = stdout;
    static double toMs(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kNanosecond: return 1e-6;
            case benchmark::kMicrosecond: return 1e-3;
            case benchmark::kMillisecond: return 1;
            case benchmark::kSecond: return 1e3;
        }
        return 1;
    }
    std::map<std::string, double> times_, realMs_, counters_;
};

// The value of --benchmark_format, read before the library takes its flags out of argv.
std::string formatFlag(int argc, char** argv) {
    const std::string key = "--benchmark_format=";
    std::string format = "console";
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind(key, 0) == 0) format = std::string(argv[i]).substr(key.size());
    return format;
}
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
    const std::string format = formatFlag(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    FloorReporter reporter(format);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    reporter.printGoals();
    benchmark::Shutdown();
    return 0;
}
