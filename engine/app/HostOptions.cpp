/*
 * Holds the process's one set of options, and setting them also passes the seed to the engine's
 * random source.
 */
#include "engine/app/HostOptions.h"

#include "engine/base/EngineRandom.h"

namespace tw {
namespace {
HostOptions& current() {
    static HostOptions options;
    return options;
}
}  // namespace

const HostOptions& hostOptions() { return current(); }
void setHostOptions(const HostOptions& options) {
    current() = options;
    followHostSeed(options.seed);
}

}  // namespace tw
