#pragma once
// The repeat count that never runs out, shared by the scheduler's timers and the
// repeating actions.
#include <limits>

namespace tw {

inline constexpr unsigned kRepeatForever = std::numeric_limits<unsigned>::max();

}  // namespace tw
