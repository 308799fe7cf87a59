#pragma once
// Plays a driver script in-process, against the test application or the game itself,
// and parses the dumps.
#include <gtest/gtest.h>
#include <jansson.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DriverTestScene.h"
#include "engine/app/Director.h"
#include "engine/app/HostOptions.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/base/Log.h"
#include "engine/platform/HostBridge.h"
#include "engine/render/Image.h"
#include "host/Driver.h"
#include "shell/GameApplication.h"
#include "support/FreshWorld.h"

namespace tw::test {

struct JsonDeleter {
    void operator()(json_t* j) const { json_decref(j); }
};
using Json = std::unique_ptr<json_t, JsonDeleter>;

struct DriverRun {
    int code = -1;
    std::string out, err;
    std::vector<Json> dumps;
};

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

using AppMaker = std::function<std::unique_ptr<Application>()>;

// Plays `script` through the driver with a fresh application from `makeApp`, which goes
// once the run is over. Every line the driver writes is a dump: a line that is not JSON
// fails the test, naming the line.
inline DriverRun playDriver(const std::string& script, const HostOptions& options, const AppMaker& makeApp) {
    DriverRun run;
    std::istringstream in(script);
    std::ostringstream out, err;
    {
        std::unique_ptr<Application> app = makeApp();
        run.code = runDriver(options, *app, in, out, err);
        // The scenes go while the application that made them still lives.
        Director::reset();
    }
    run.out = out.str();
    run.err = err.str();
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) {
        json_error_t e;
        json_t* j = json_loads(line.c_str(), 0, &e);
        EXPECT_NE(j, nullptr) << "not JSON: " << e.text << " in " << line;
        if (j) run.dumps.emplace_back(j);
    }
    return run;
}

class DriverTest : public FreshWorld {
protected:
    void SetUp() override {
        FreshWorld::SetUp();
        dir_ = freshOutputDir("driver");
        options_.headless = true;
        options_.scriptPath = "-";
        options_.settingsFile = (dir_ / "settings.xml").string();
    }

    // Against the test application.
    DriverRun play(const std::string& script) { return play(script, options_); }
    DriverRun play(const std::string& script, const HostOptions& options) {
        return playDriver(script, options, [] { return std::make_unique<DriverTestApp>(); });
    }
    // Against the game itself.
    DriverRun playGame(const std::string& script) { return playDriver(script, options_, createGameApplication); }
    // A script of the source tree, `mark` (if given) standing for this test's folder.
    std::string sourceScript(const std::string& path, const std::string& mark = "") const {
        std::string s = readFile(std::filesystem::path(TW_SOURCE_DIR) / path);
        if (!mark.empty())
            for (size_t at = s.find(mark); at != std::string::npos; at = s.find(mark, at))
                s.replace(at, mark.size(), dir_.string());
        return s;
    }
    // A screenshot the script wrote into this test's folder.
    DecodedImage shot(const char* name) const {
        DecodedImage image;
        std::string error;
        EXPECT_TRUE(decodePng(readFile(dir_ / name), image, error)) << name << ": " << error;
        return image;
    }

    std::filesystem::path dir_;
    HostOptions options_;
};

// --- reading dumps ----------------------------------------------------------------

inline json_t* field(json_t* o, const char* key) { return json_object_get(o, key); }
inline double num(json_t* o, const char* key) { return json_number_value(json_object_get(o, key)); }
inline long long integer(json_t* o, const char* key) { return json_integer_value(json_object_get(o, key)); }
inline std::string str(json_t* o, const char* key) {
    const char* s = json_string_value(json_object_get(o, key));
    return s ? s : "";
}

inline json_t* nodeAt(json_t* dump, const std::string& path) {
    json_t* nodes = field(dump, "nodes");
    for (size_t i = 0; i < json_array_size(nodes); ++i) {
        json_t* n = json_array_get(nodes, i);
        if (str(n, "path") == path) return n;
    }
    return nullptr;
}

inline std::vector<std::string> paths(json_t* dump) {
    std::vector<std::string> out;
    json_t* nodes = field(dump, "nodes");
    for (size_t i = 0; i < json_array_size(nodes); ++i) out.push_back(str(json_array_get(nodes, i), "path"));
    return out;
}

inline std::vector<json_t*> events(json_t* dump, const std::string& kind = "") {
    std::vector<json_t*> out;
    json_t* list = field(dump, "events");
    for (size_t i = 0; i < json_array_size(list); ++i) {
        json_t* e = json_array_get(list, i);
        if (kind.empty() || str(e, "kind") == kind) out.push_back(e);
    }
    return out;
}

// Log events whose text starts with `prefix`.
inline std::vector<json_t*> logs(json_t* dump, const std::string& prefix) {
    std::vector<json_t*> out;
    for (json_t* e : events(dump, "log"))
        if (str(e, "text").rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}

}  // namespace tw::test
