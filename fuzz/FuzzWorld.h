#pragma once
// What every fuzz target shares: a director with the software renderer on a small frame,
// a fresh scene per input, the log kept quiet, and a scratch file for the targets whose
// code under test reads files.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/app/Director.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/render/PixmanRenderer.h"
#include "engine/scene/Scene.h"

namespace tw::fuzz {

// A director on a 64 x 96 frame with an empty scene running; `frames` steps it.
class World {
public:
    World() {
        setLogEcho(false);
        Director::reset();
        Director::instance().setFrameSize({64, 96});
        Director::instance().setRenderer(std::make_unique<PixmanRenderer>());
        scene_ = Scene::create();
        Director::instance().runWithScene(scene_);
        AutoreleasePool::instance().drain();
    }
    ~World() {
        Director::reset();
        AutoreleasePool::instance().drain();
    }
    Scene* scene() const { return scene_; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) Director::instance().mainLoop(1.0 / 60);
    }

private:
    Scene* scene_ = nullptr;
};

// A file of this process's own holding `data`; its path.
inline std::string scratchFile(const char* name, const uint8_t* data, size_t size) {
    std::string path = "/tmp/tw-fuzz-" + std::to_string(getpid()) + "-" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

}  // namespace tw::fuzz
