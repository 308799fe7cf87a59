// Plays fuzz inputs through a target once each, for builds without libFuzzer (the test
// suite replays every corpus this way, under the sanitizers). Arguments are files or
// folders; `--ext .png` (any number of them) keeps only files with those endings from
// the folders that follow.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::vector<std::string> exts;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--ext" && i + 1 < argc) {
            exts.push_back(argv[++i]);
            continue;
        }
        std::error_code ec;
        if (fs::is_directory(a, ec)) {
            std::vector<fs::path> found;
            for (const auto& e : fs::directory_iterator(a, ec)) {
                if (!e.is_regular_file()) continue;
                const std::string ext = e.path().extension().string();
                if (exts.empty() || std::find(exts.begin(), exts.end(), ext) != exts.end()) found.push_back(e.path());
            }
            std::sort(found.begin(), found.end());
            inputs.insert(inputs.end(), found.begin(), found.end());
        } else if (fs::is_regular_file(a, ec)) {
            inputs.push_back(a);
        } else {
            std::fprintf(stderr, "fuzz replay: %s is neither a file nor a folder\n", a.c_str());
            return 2;
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "fuzz replay: no inputs\n");
        return 2;
    }
    for (const fs::path& p : inputs) {
        std::ifstream f(p, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::printf("fuzz replay: %zu inputs played\n", inputs.size());
    return 0;
}
