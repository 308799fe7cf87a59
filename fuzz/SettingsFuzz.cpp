// The stored-settings file as a hand (or a crash) could leave it: read, written back, and
// the written file must be XML a strict reader takes and read back to the same values.
#include <expat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "FuzzWorld.h"
#include "engine/platform/Settings.h"

using namespace tw;

namespace {

// The index check comes first, so the get on b cannot throw. Doubles need their own rule: a NaN
// never equals itself, and 0.0 == -0.0 would hide a lost sign, so two NaNs match and zeros must
// agree in sign.
bool sameValue(const SettingValue& a, const SettingValue& b) {
    if (a.index() != b.index()) return false;
    if (auto* x = std::get_if<double>(&a)) {
        const double y = std::get<double>(b);
        return (std::isnan(*x) && std::isnan(y)) || (*x == y && std::signbit(*x) == std::signbit(y));
    }
    return a == b;
}

// A file that cannot be opened reads as empty, which the XML check then rejects, since a document
// needs a root element.
std::string slurp(const std::string& path) {
    std::string s;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        std::fclose(f);
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setLogEcho(false);
    const std::string path = fuzz::scratchFile("settings.xml", data, size);
    {
        Settings s(path);
        s.setString("written", "by the game");
        // Aborting is how a broken promise is reported: the process dies and the input counts as a
        // failure.
        if (!s.flush()) std::abort();
        const std::string file = slurp(path);
        XML_Parser p = XML_ParserCreate("UTF-8");
        // The last argument marks this as the final piece, so a document cut short is an error.
        const bool wellFormed = XML_Parse(p, file.data(), static_cast<int>(file.size()), 1) == XML_STATUS_OK;
        XML_ParserFree(p);
        if (!wellFormed) {
            std::fprintf(stderr, "the settings file written is not well-formed XML:\n%s\n", file.c_str());
            std::abort();
        }
        Settings back(path);
        // Sizes are compared first so that b, stepped along with a, cannot run past its end.
        bool same = back.all().size() == s.all().size();
        for (auto a = s.all().begin(), b = back.all().begin(); same && a != s.all().end(); ++a, ++b)
            same = a->first == b->first && sameValue(a->second, b->second);
        if (!same) {
            std::fprintf(stderr, "the settings did not survive their own file:\n%s\n", file.c_str());
            std::abort();
        }
    }
    // Both Settings objects are gone by here, as their block has closed.
    std::remove(path.c_str());
    std::remove((path + ".corrupt").c_str());
    std::remove((path + ".too-large").c_str());
    return 0;
}
