// tumblewick-monkey: the seeded random player (see host/Monkey.h).
#include <charconv>
#include <iostream>
#include <string>

#include "host/Monkey.h"

namespace {

const char* kUsage =
    "usage: tumblewick-monkey --assets DIR [options]\n"
    "  --seed N           first seed (default 1)\n"
    "  --runs R           runs, one seed each (default 1)\n"
    "  --events K         random lines per run (default 500)\n"
    "  --frame WxH        frame size in pixels (default 320x480)\n"
    "  --out DIR          scripts, failures and shrunk scripts (default monkey-out)\n"
    "  --line-seconds S   longest a line may take before it counts as a frame that never ends (default 120)\n"
    "  --shrink-runs N    replays the shrinker may spend (default 250)\n"
    "  --replay FILE      play a script with every check instead of playing at random\n"
    "  --fail-on TEXT     count a played line starting with TEXT as a failure (tries the shrinker)\n"
    "  --crash-on TEXT    abort the game after a line starting with TEXT (tries the crash path)\n"
    "  --plant-ignored-cancels  plant a fault: the screens drop cancelled touches (tries the drag check)\n"
    "  --quiet            say nothing of runs that held\n";

// True when the whole text is one number that fits T. "12x" fails because parsing stops at the x,
// and an empty text or a value too big for T fails through ec.
template <typename T>
bool number(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

int main(int argc, char** argv) {
    tw::MonkeyOptions o;
    o.host.frame = {320, 480};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::cout << kUsage;
            return 0;
        }
        if (a == "--quiet") {
            o.quiet = true;
            continue;
        }
        if (a == "--plant-ignored-cancels") {
            o.plantIgnoredCancels = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::cerr << "tumblewick-monkey: " << a << " needs a value\n" << kUsage;
            return 2;
        }
        const std::string v = argv[++i];
        bool ok = true;
        if (a == "--assets") o.host.assetsDir = v;
        else if (a == "--seed") ok = number(v, o.seed);
        else if (a == "--runs") ok = number(v, o.runs) && o.runs > 0;
        else if (a == "--events") ok = number(v, o.events) && o.events >= 0;
        else if (a == "--out") o.outDir = v;
        else if (a == "--line-seconds") ok = number(v, o.lineSeconds) && o.lineSeconds > 0;
        else if (a == "--shrink-runs") ok = number(v, o.shrinkRuns) && o.shrinkRuns >= 0;
        else if (a == "--replay") o.replay = v;
        else if (a == "--fail-on") o.failOn = v;
        else if (a == "--crash-on") o.crashOn = v;
        else if (a == "--frame") {
            auto x = v.find('x');
            long w = 0, h = 0;
            ok = x != std::string::npos && number(v.substr(0, x), w) && number(v.substr(x + 1), h) && w > 0 &&
                 h > 0 && w <= 4096 && h <= 4096;
            if (ok) o.host.frame = {static_cast<float>(w), static_cast<float>(h)};
        } else {
            std::cerr << "tumblewick-monkey: unknown option '" << a << "'\n" << kUsage;
            return 2;
        }
        if (!ok) {
            std::cerr << "tumblewick-monkey: " << a << " cannot be '" << v << "'\n" << kUsage;
            return 2;
        }
    }
    if (o.host.assetsDir.empty()) {
        std::cerr << "tumblewick-monkey: --assets DIR is needed\n" << kUsage;
        return 2;
    }
    return tw::runMonkey(o);
}
