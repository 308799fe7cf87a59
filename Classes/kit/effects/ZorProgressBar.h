#pragma once
// The kit's ready-made bar: a multi-state progress timer standing upright and filling
// from one end, at the mean design scale.
#include <string>

#include "kit/effects/ZorProgressTimerMulti.h"
#include "engine/base/Geometry.h"

class ZorProgressBar {
public:
    // A bar showing `file` for [minimum, maximum] (add more states with addState), at
    // `position`, showing `percentage`. Owned by the caller (reference count one, not
    // autoreleased, not added to any parent): add it where it belongs, then release it.
    static ZorProgressTimerMulti* addProgressBar(const std::string& file, float minimum, float maximum,
                                                 float percentage, tw::Point position);
};
