#include "engine/base/EngineRandom.h"

#include <optional>


namespace tw {
namespace {
constexpr uint64_t kDefaultSeed = 20240611;

struct Shared {
    RandomSource source{kDefaultSeed};
    std::optional<long> hostSeed;     // the seed the source last started from
    std::optional<long> hostRequest;  // the seed the host gives now
    bool explicitSeed = false;
};
Shared& shared() {
    static Shared s;
    return s;
}
}  // namespace

void RandomSource::reseed(uint64_t seed) {
    // Spread small neighbouring seeds over the whole state.
    uint64_t z = seed + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    state_ = z ^ (z >> 31);
}

uint32_t RandomSource::next() {
    // A 64-bit linear congruential step with a permuted output.
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    const uint32_t x = static_cast<uint32_t>(((state_ >> 18) ^ state_) >> 27);
    const unsigned rot = static_cast<unsigned>(state_ >> 59);
    return (x >> rot) | (x << ((32 - rot) & 31));
}

RandomSource& engineRandom() {
    Shared& s = shared();
    const std::optional<long>& host = s.hostRequest;
    if (host != s.hostSeed && !(s.explicitSeed && !host)) {
        s.hostSeed = host;
        s.explicitSeed = false;
        s.source.reseed(host ? static_cast<uint64_t>(*host) : kDefaultSeed);
    }
    return s.source;
}

void followHostSeed(std::optional<long> seed) { shared().hostRequest = seed; }

void seedEngineRandom(uint64_t seed) {
    Shared& s = shared();
    s.hostSeed = s.hostRequest;
    s.explicitSeed = true;
    s.source.reseed(seed);
}

void resetEngineRandom() { shared() = Shared{}; }

}  // namespace tw
