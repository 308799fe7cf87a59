/*
 * Turns the argument list into HostOptions in one pass from left to right, then checks the
 * combinations that depend on more than one option. Each argument is either a flag handled on its
 * own or a name with a value, which is split, looked up in a table and stored by the matching
 * branch. Numbers and frame sizes go through two strict helpers that reject trailing text. The
 * first problem ends the parse with a one-line message, and fields set before it keep their new
 * values.
 */
#include "host/CommandLine.h"

#include <charconv>
#include <cstdlib>

namespace tw {
namespace {

// The whole string has to be the number: "12x", "", "+5" and " 5" all fail, as does a value too
// big for a long. With "12x" out already holds 12 when false is returned, so callers pass a local.
bool parseLong(const std::string& s, long& out) {
    auto* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

// Splits at the first x, so "640x960" gives 640 and 960, while "640x960x2" fails because "960x2"
// is no number. out is written only on success.
bool parseFrame(const std::string& s, Size& out) {
    auto x = s.find_first_of("xX");
    if (x == std::string::npos) return false;
    long w = 0, h = 0;
    if (!parseLong(s.substr(0, x), w) || !parseLong(s.substr(x + 1), h)) return false;
    // A frame beyond this is a typing slip, not a screen.
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
    out = {static_cast<float>(w), static_cast<float>(h)};
    return true;
}

}  // namespace

// A new option with a value needs a line here, an entry in kWithValue and a branch in
// parseCommandLine.
const char* commandLineUsage() {
    return "usage: tumblewick [--headless --script FILE|-] [options]\n"
           "  --headless          no window and no sound device; play the script on a simulated clock\n"
           "  --script FILE|-     the scenario to play headless (- reads standard input line by line)\n"
           "  --assets DIR        where pictures, sheets and sounds are found\n"
           "  --frame WxH         frame size in pixels (default 640x960); the window opens in its shape\n"
           "  --seed N            seed of the game's random draws\n"
           "  --language CODE     the language the game is told (default: the locale's)\n"
           "  --settings FILE     the stored-settings file\n"
           "  --analytics URL     analytics collection endpoint (default: none, nothing is sent)\n"
           "  --property-id ID    analytics property id\n"
           "  --record FILE       (window) write what is played as a driver script that replays headless\n"
           "  --renderer KIND     software, gles (OpenGL ES 2) or auto (default: the GPU where there is one)\n";
}

CommandLineResult parseCommandLine(const std::vector<std::string>& args, HostOptions& options,
                                   std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Help wins over whatever follows it, but an error in an earlier argument is returned
        // first.
        if (a == "-h" || a == "--help") return CommandLineResult::Help;
        if (a == "--headless") {
            options.headless = true;
            continue;
        }
        // Every other option takes one value, as "--name VALUE" or "--name=VALUE".
        std::string name = a, value;
        bool hasValue = false;
        // Only the first '=' splits, so a value may contain more of them. "--script=" counts as
        // having a value, an empty one, and does not take the next argument. "--headless=1" ends
        // up here too and is refused as unknown.
        if (auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            hasValue = true;
        }
        // Keep this in step with the branches below: a name listed without a branch would be
        // accepted and its value dropped, and a branch without an entry is never reached.
        static const char* const kWithValue[] = {"--script",    "--assets",   "--frame",       "--seed",
                                                 "--language",  "--settings", "--analytics",   "--property-id",
                                                 "--record",    "--renderer"};
        bool known = false;
        for (const char* k : kWithValue) known = known || name == k;
        if (!known) {
            error = "unknown option '" + a + "'";
            return CommandLineResult::Error;
        }
        if (!hasValue) {
            if (i + 1 >= args.size()) {
                error = "option " + name + " needs a value";
                return CommandLineResult::Error;
            }
            // The next argument is taken whatever it looks like, which lets "--seed -5" work. The
            // increment keeps the loop from reading it again as an option.
            value = args[++i];
        }
        if (name == "--script") {
            options.scriptPath = value;
        } else if (name == "--assets") {
            options.assetsDir = value;
        } else if (name == "--frame") {
            if (!parseFrame(value, options.frame)) {
                error = "--frame wants WIDTHxHEIGHT in pixels (like 640x960), not '" + value + "'";
                return CommandLineResult::Error;
            }
        } else if (name == "--seed") {
            long seed = 0;
            if (!parseLong(value, seed)) {
                error = "--seed wants an integer, not '" + value + "'";
                return CommandLineResult::Error;
            }
            options.seed = seed;
        } else if (name == "--language") {
            options.language = value;
        } else if (name == "--settings") {
            options.settingsFile = value;
        } else if (name == "--analytics") {
            options.analyticsUrl = value;
        } else if (name == "--property-id") {
            options.propertyId = value;
        } else if (name == "--record") {
            options.recordPath = value;
        } else if (name == "--renderer") {
            if (value != "software" && value != "gles" && value != "auto") {
                error = "--renderer wants software, gles or auto, not '" + value + "'";
                return CommandLineResult::Error;
            }
            options.renderer = value;
        }
    }
    // Checked after the loop because the options may come in any order.
    if (options.headless && options.scriptPath.empty()) {
        error = "--headless needs --script FILE (or --script - for standard input)";
        return CommandLineResult::Error;
    }
    // A script only makes sense headless: asking for one says so.
    if (!options.scriptPath.empty()) options.headless = true;
    // This has to follow the line above: "--script a --record b" is refused only because the
    // script has already switched headless on.
    if (options.headless && !options.recordPath.empty()) {
        error = "--record is for the window: a headless run already plays a script";
        return CommandLineResult::Error;
    }
    return CommandLineResult::Run;
}

}  // namespace tw
