#pragma once
// The engine clock. It follows the simulated time that the director advances, so that
// "time of day" readings are deterministic in tests and in the headless driver.
#include <cstdint>

namespace tw {

struct TimeOfDay {
    int64_t seconds = 0;
    int64_t microseconds = 0;
};

class Clock {
public:
    // Seconds since the process started, as the director has advanced them.
    static double now();
    static TimeOfDay timeOfDay();
    static void advance(double seconds);
    // Tests start from a known time.
    static void reset(double seconds = 0);
};

}  // namespace tw
