#pragma once
// The engine's own random draws (particle emission, tile orders, shaking grids). They are
// kept apart from the game's lrand48 sequence, so that an effect on screen never changes
// which delay or voice line the game draws next. Seeded from the host's --seed (a fixed
// seed when none is given), so headless runs repeat exactly.
#include <cstdint>
#include <optional>

namespace tw {

class RandomSource {
public:
    explicit RandomSource(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed);
    uint32_t next();
    // In [0, 1).
    float unit() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }
    // In [-1, 1).
    float symmetric() { return unit() * 2.0f - 1.0f; }
    // In [0, n) for n > 0; 0 otherwise.
    int below(int n) { return n > 0 ? static_cast<int>((static_cast<uint64_t>(next()) * static_cast<uint64_t>(n)) >> 32) : 0; }

private:
    uint64_t state_ = 0;
};

// The shared source. It follows the host's seed: whenever that seed changes (a new
// driver run) the source starts over from it.
RandomSource& engineRandom();
// The host's seed (unset: none given). The source starts over from it on its next
// draw whenever it differs from the one it last started from.
void followHostSeed(std::optional<long> seed);
// Starts the shared source over from `seed` (tests).
void seedEngineRandom(uint64_t seed);
// Back to the state a new process starts in: no host seed, the fixed seed (tests).
void resetEngineRandom();

}  // namespace tw
