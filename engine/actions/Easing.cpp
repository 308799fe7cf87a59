/*
 * Computes the easing curves in double and returns them as float. The rate and bounce curves clamp
 * their input to 0..1, while the back and elastic ones take it as given. Results pass through
 * ends(), which pins the two end points, and the three bounce curves share one piecewise function.
 */
#include "engine/actions/Easing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tw::easing {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Powers of a negative base are undefined; a rate ease fed an overshooting time (an
// ease of an ease) holds at its ends instead.
double clamp01(float t) { return std::clamp(static_cast<double>(t), 0.0, 1.0); }
// Guards the curves that would otherwise divide by zero or never settle.
double safeRate(float rate) { return rate > 0 ? rate : 1.0; }
double safePeriod(float period) { return period > 0 ? period : kElasticPeriod; }

double bounceOutD(double t) {
    // Four parabolas, each landing lower than the last.
    constexpr double k = 7.5625;
    // The pieces meet at 1: at t = 1/2.75 the first gives 7.5625 / 7.5625 = 1, and the second
    // starts from 0.25 + 0.75 = 1.
    if (t < 1 / 2.75) return k * t * t;
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return k * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return k * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return k * t * t + 0.984375;
}

// Makes the end points exact. Without it elasticIn at 0 with period 0.3 would give about -0.0005,
// and the action would not start from rest.
float ends(float t, double v) {
    if (t == 0.0f) return 0.0f;
    if (t == 1.0f) return 1.0f;
    return static_cast<float>(v);
}

}  // namespace

float rateIn(float t, float rate) { return ends(t, std::pow(clamp01(t), safeRate(rate))); }

float rateOut(float t, float rate) { return ends(t, std::pow(clamp01(t), 1.0 / safeRate(rate))); }

// With rate 2, t = 0.25 gives 0.5 * 0.5^2 = 0.125 and t = 0.75 gives 1 - 0.125 = 0.875; the halves
// mirror each other and meet at 0.5.
float rateInOut(float t, float rate) {
    double r = safeRate(rate);
    double u = 2 * clamp01(t);
    if (u < 1) return ends(t, 0.5 * std::pow(u, r));
    return ends(t, 1.0 - 0.5 * std::pow(2 - u, r));
}

float backIn(float t) {
    double s = kBackOvershoot;
    double u = t;
    // Negative while u is below s / (s + 1), about 0.63, which is the pull back before the move.
    return ends(t, u * u * ((s + 1) * u - s));
}

float backOut(float t) {
    double s = kBackOvershoot;
    double u = static_cast<double>(t) - 1;
    return ends(t, u * u * ((s + 1) * u + s) + 1);
}

float backInOut(float t) {
    double s = kBackInOutOvershoot;
    double u = 2.0 * t;
    if (u < 1) return ends(t, 0.5 * (u * u * ((s + 1) * u - s)));
    u -= 2;
    return ends(t, 0.5 * (u * u * ((s + 1) * u + s) + 2));
}

float elasticIn(float t, float period) {
    double p = safePeriod(period);
    // A quarter period of shift puts the sine at -1 when u is 0, so the curve reaches exactly 1
    // there.
    double s = p / 4;
    double u = static_cast<double>(t) - 1;
    return ends(t, -std::pow(2.0, 10 * u) * std::sin((u - s) * kTwoPi / p));
}

float elasticOut(float t, float period) {
    double p = safePeriod(period);
    double s = p / 4;
    double u = t;
    return ends(t, std::pow(2.0, -10 * u) * std::sin((u - s) * kTwoPi / p) + 1);
}

float elasticInOut(float t, float period) {
    double p = safePeriod(period);
    double s = p / 4;
    double u = 2.0 * t - 1;
    if (u < 0) return ends(t, -0.5 * std::pow(2.0, 10 * u) * std::sin((u - s) * kTwoPi / p));
    return ends(t, 0.5 * std::pow(2.0, -10 * u) * std::sin((u - s) * kTwoPi / p) + 1);
}

// The bounce-out curve mirrored in both time and value.
float bounceIn(float t) { return ends(t, 1 - bounceOutD(1 - clamp01(t))); }
float bounceOut(float t) { return ends(t, bounceOutD(clamp01(t))); }

float bounceInOut(float t) {
    double u = 2 * clamp01(t);
    if (u < 1) return ends(t, 0.5 * (1 - bounceOutD(1 - u)));
    return ends(t, 0.5 * bounceOutD(u - 1) + 0.5);
}

}  // namespace tw::easing
