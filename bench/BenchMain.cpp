// The bench binary's entry: counts heap allocations for the steady-frame checks and, after
// the run, prints from the medians of the repetitions how each benchmark with a floor
// compares with it and which goals are met.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <utility>
#include <vector>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>

#include <unistd.h>

#include "AllocationCounter.h"
#include "FrameFloor.h"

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

// Shows the run in the format Google Benchmark's own flags ask for, keeps every
// repetition of every benchmark and, after the run, prints from their medians each
// benchmark beside its floor (the same name with "Floor" after the function name, e.g.
// BM_HeavyFrame and BM_HeavyFrameFloor, or BM_X/8 and BM_XFloor/8) and a table of the
// goals with met or missed. Wall time is the real time; processor time is the main
// thread's only (what helper threads do is not in it).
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
        out_ = format == "json" || format == "csv" ? stderr : stdout;
    }
    bool ReportContext(const Context& context) override { return inner_->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        inner_->ReportRuns(runs);
        if (!runs.empty()) bench::writeKeptShot(plainName(runs.front().run_name.str()));
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const std::string name = plainName(r.run_name.str());
            Sample sample{r.GetAdjustedRealTime() * toMs(r.time_unit), r.GetAdjustedCPUTime() * toMs(r.time_unit), {}};
            for (const auto& [counter, value] : r.counters) sample.counters[counter] = value;
            if (r.run_type == Run::RT_Iteration)
                runs_[name].push_back(std::move(sample));
            else if (r.aggregate_name == "median")
                medians_[name] = std::move(sample);  // all there is when only aggregates are reported
        }
    }
    void Finalize() override { inner_->Finalize(); }

    void printRatios() const {
        bool header = false;
        for (const auto& [name, floorRuns] : runs_) {
            const std::size_t slash = name.find('/');
            const std::string function = name.substr(0, slash);
            if (function.size() <= 5 || function.compare(function.size() - 5, 5, "Floor") != 0) continue;
            const std::string engine =
                function.substr(0, function.size() - 5) + (slash == std::string::npos ? "" : name.substr(slash));
            Sample e, f;
            if (!median(engine, e) || !median(name, f)) continue;
            if (!header) {
                std::fprintf(out_, "\nMedians of %zu repetition(s); wall = real time, cpu = main-thread processor time\n",
                             floorRuns.size());
                std::fprintf(out_, "%-34s %10s %10s %10s %10s %7s %7s\n", "benchmark / floor", "wall ms", "cpu ms",
                             "floor wall", "floor cpu", "x wall", "x cpu");
                header = true;
            }
            std::fprintf(out_, "%-34s %10.3f %10.3f %10.3f %10.3f %7.3f %7.3f\n", engine.c_str(), e.wallMs, e.cpuMs,
                         f.wallMs, f.cpuMs, e.wallMs / std::max(f.wallMs, 1e-12), e.cpuMs / std::max(f.cpuMs, 1e-12));
        }
    }

    void printGoals() const {
        if (runs_.empty() && medians_.empty()) return;  // nothing ran (a listing, a filter matching none)
        std::fprintf(out_, "\nGoals (medians)\n");
        // Frames at 640 x 960: within 1.3 x their floors, allocating nothing, at the size they claim.
        for (const char* b : {"BM_Phase1Frame", "BM_Phase2Frame", "BM_Phase3Frame", "BM_DesignFrame/0", "BM_PaintStroke"}) {
            ratioGoal(b, floorOf(b), 1.3);
            counterGoal(b, "allocs_per_frame", 0, false);
            sizeGoal(b, 640, 960);
        }
        // Frames at 1080 x 2400: within 1.3 x their floors, and a pixel no dearer than
        // 1.3 x one at 640 x 960.
        const std::pair<const char*, const char*> tall[] = {{"BM_Phase1FrameTall", "BM_Phase1Frame"},
                                                            {"BM_TitleTall", "BM_Title"},
                                                            {"BM_DesignFrameTall", "BM_DesignFrame/0"}};
        for (const auto& [big, small] : tall) {
            ratioGoal(big, floorOf(big), 1.3);
            sizeGoal(big, 1080, 2400);
            Sample b, s;
            if (!median(big, b) || !median(small, s)) {
                missing(std::string(big) + " ns per pixel against " + small);
                continue;
            }
            const double pb = b.wallMs * 1e6 / pixels(b), ps = s.wallMs * 1e6 / pixels(s);
            row(std::string(big) + " ns/pixel over " + small, pb / ps, "<= 1.30", pb / ps <= 1.3,
                "(" + fixed(pb) + " against " + fixed(ps) + " ns)");
        }
        counterGoal("BM_Phase1Frame", "covered_per_frame_pixel", 3, false);
        ratioGoal("BM_Particles500/helpers:0",
                  runs_.count("BM_Particles500Floor/helpers:0") || medians_.count("BM_Particles500Floor/helpers:0")
                      ? "BM_Particles500Floor/helpers:0"
                      : "BM_Particles500Floor",
                  1.3);
        // Every kind of transition, in the order of their numbers.
        std::vector<std::pair<long, std::string>> transitions;
        for (const auto& [name, unused] : runs_)
            if (name.rfind("BM_TransitionFrame/", 0) == 0)
                transitions.emplace_back(std::strtol(name.c_str() + 19, nullptr, 10), name);
        std::sort(transitions.begin(), transitions.end());
        for (const auto& [kind, name] : transitions) counterGoal(name, "x_plain", 2, false);
        if (transitions.empty()) missing("BM_TransitionFrame/* x_plain");
        // Goals of their own.
        ratioGoal("BM_TitleSqueezing", "BM_Title", 2.0);
        counterGoal("BM_HeadlessPlaythrough", "x_real_time", 50, true);
        Sample shot;
        if (median("BM_Shot", shot))
            row("BM_Shot wall ms", shot.wallMs, "<= 20", shot.wallMs <= 20, "");
    }

private:
    // A fixed iteration count is how a benchmark is run, not what it is: BM_X/iterations:300
    // is BM_X here, beside its floor and in the goals.
    static std::string plainName(std::string name) {
        const std::string key = "/iterations:";
        for (std::size_t at; (at = name.find(key)) != std::string::npos;) {
            std::size_t end = name.find('/', at + 1);
            name.erase(at, end == std::string::npos ? std::string::npos : end - at);
        }
        return name;
    }
    struct Sample {
        double wallMs = 0, cpuMs = 0;
        std::map<std::string, double> counters;
    };

    static double middle(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    // The median of each figure over the repetitions.
    bool median(const std::string& name, Sample& out) const {
        auto r = runs_.find(name);
        if (r == runs_.end() || r->second.empty()) {
            auto m = medians_.find(name);
            if (m == medians_.end()) return false;
            out = m->second;
            return true;
        }
        std::vector<double> wall, cpu;
        for (const Sample& s : r->second) wall.push_back(s.wallMs), cpu.push_back(s.cpuMs);
        out.wallMs = middle(wall), out.cpuMs = middle(cpu);
        for (const auto& [counter, unused] : r->second.front().counters) {
            std::vector<double> v;
            for (const Sample& s : r->second)
                if (auto c = s.counters.find(counter); c != s.counters.end()) v.push_back(c->second);
            out.counters[counter] = middle(v);
        }
        return true;
    }
    static std::string floorOf(const std::string& name) {
        const std::size_t slash = name.find('/');
        return name.substr(0, slash) + "Floor" + (slash == std::string::npos ? "" : name.substr(slash));
    }
    static double pixels(const Sample& s) {
        auto w = s.counters.find("frame_w"), h = s.counters.find("frame_h");
        return w == s.counters.end() || h == s.counters.end() ? 1 : std::max(1.0, w->second * h->second);
    }
    static std::string fixed(double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.3f", v);
        return buf;
    }
    void row(const std::string& what, double value, const char* goal, bool met, const std::string& note) const {
        std::fprintf(out_, "  %-52s %10.3f  goal %-8s %-6s %s\n", what.c_str(), value, goal, met ? "met" : "MISSED",
                     note.c_str());
    }
    void missing(const std::string& what) const { std::fprintf(out_, "  %-52s %10s  (not run)\n", what.c_str(), "-"); }
    // Wall and processor time both within `goal` x the other's.
    void ratioGoal(const std::string& engine, const std::string& floor, double goal) const {
        Sample e, f;
        if (!median(engine, e) || !median(floor, f)) {
            missing(engine + " / " + floor);
            return;
        }
        const double wall = e.wallMs / std::max(f.wallMs, 1e-12), cpu = e.cpuMs / std::max(f.cpuMs, 1e-12);
        char g[16];
        std::snprintf(g, sizeof g, "<= %.2f", goal);
        row(engine + " / " + floor, wall, g, wall <= goal && cpu <= goal, "(cpu " + fixed(cpu) + ")");
    }
    void counterGoal(const std::string& name, const char* counter, double limit, bool atLeast) const {
        Sample s;
        if (!median(name, s) || !s.counters.count(counter)) {
            missing(name + " " + counter);
            return;
        }
        const double v = s.counters.at(counter);
        char g[24];
        std::snprintf(g, sizeof g, "%s %g", atLeast ? ">=" : "<=", limit);
        row(name + " " + counter, v, g, atLeast ? v >= limit : v <= limit, "");
    }
    void sizeGoal(const std::string& name, int w, int h) const {
        Sample s;
        if (!median(name, s) || !s.counters.count("frame_w") || !s.counters.count("frame_h")) {
            missing(name + " frame size");
            return;
        }
        const int fw = int(s.counters.at("frame_w")), fh = int(s.counters.at("frame_h"));
        char g[24], note[32];
        std::snprintf(g, sizeof g, "%dx%d", w, h);
        std::snprintf(note, sizeof note, "(%d x %d)", fw, fh);
        row(name + " frame_w x frame_h", double(fw) * fh, g, fw == w && fh == h, note);
    }

    // The library marks its CSV output as going away but still offers it under its flag.
    static std::unique_ptr<benchmark::BenchmarkReporter> csvReporter() {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        return std::make_unique<benchmark::CSVReporter>();
#pragma GCC diagnostic pop
    }
    static double toMs(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kNanosecond: return 1e-6;
            case benchmark::kMicrosecond: return 1e-3;
            case benchmark::kMillisecond: return 1;
            case benchmark::kSecond: return 1e3;
        }
        return 1;
    }
    std::unique_ptr<benchmark::BenchmarkReporter> inner_;
    std::FILE* out_ = stdout;
    std::map<std::string, std::vector<Sample>> runs_;
    std::map<std::string, Sample> medians_;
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
