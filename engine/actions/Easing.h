#pragma once
// Time curves for eases: each maps progress t in 0..1 to eased progress, 0 at 0 and
// exactly 1 at 1 (so an eased action still lands on its target). These are Robert
// Penner's easing equations with start 0, change 1 and duration 1.
namespace tw::easing {

inline constexpr double kBackOvershoot = 1.70158;
// The in-out back curve overshoots by more, so that each half pulls back as far as
// the one-sided curves do.
inline constexpr double kBackInOutOvershoot = 1.70158 * 1.525;
inline constexpr float kElasticPeriod = 0.3f;

float rateIn(float t, float rate);     // t^rate
float rateOut(float t, float rate);    // t^(1/rate)
float rateInOut(float t, float rate);  // (2t)^rate / 2, then 1 - (2 - 2t)^rate / 2
float backIn(float t);
float backOut(float t);
float backInOut(float t);
float elasticIn(float t, float period);
float elasticOut(float t, float period);
float elasticInOut(float t, float period);
float bounceIn(float t);
float bounceOut(float t);
float bounceInOut(float t);

}  // namespace tw::easing
