#include "engine/base/Clock.h"

#include <cmath>

namespace tw {
namespace {
// Whole microseconds so that repeated 1/60 s steps do not drift.
int64_t g_micros = 0;
double g_remainder = 0;
}  // namespace

double Clock::now() { return static_cast<double>(g_micros) / 1e6; }

TimeOfDay Clock::timeOfDay() { return {g_micros / 1000000, g_micros % 1000000}; }

void Clock::advance(double seconds) {
    double us = seconds * 1e6 + g_remainder;
    double whole = std::floor(us);
    g_remainder = us - whole;
    g_micros += static_cast<int64_t>(whole);
}

void Clock::reset(double seconds) {
    g_micros = static_cast<int64_t>(std::llround(seconds * 1e6));
    g_remainder = 0;
}

}  // namespace tw
