/*
 * Keeps a finger's current, previous and starting positions in window points and view pixels, and
 * looks touches up in a set by linear search.
 */
#include "engine/input/Touch.h"

#include <algorithm>

namespace tw {

const char* touchPhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began:
            return "began";
        case TouchPhase::Moved:
            return "moved";
        case TouchPhase::Ended:
            return "ended";
        case TouchPhase::Cancelled:
            return "cancelled";
    }
    return "?";
}

Touch* Touch::create(int id, Vec2 location, Vec2 viewLocation) {
    auto* t = new Touch(id, location, viewLocation);
    t->autorelease();
    return t;
}

// The three positions start equal, so delta() is zero until the first moveTo.
Touch::Touch(int id, Vec2 location, Vec2 viewLocation)
    : id_(id),
      location_(location),
      previous_(location),
      start_(location),
      view_(viewLocation),
      previousView_(viewLocation),
      startView_(viewLocation) {}

// The old position is saved before it is overwritten: going from (10, 10) to (12, 15) makes
// delta() (2, 5), the last step and not the distance from the start.
void Touch::moveTo(Vec2 location, Vec2 viewLocation) {
    previous_ = location_;
    previousView_ = view_;
    location_ = location;
    view_ = viewLocation;
}

bool TouchSet::contains(const Touch* t) const {
    return std::find(touches_.begin(), touches_.end(), t) != touches_.end();
}

Touch* TouchSet::byId(int id) const {
    for (Touch* t : touches_)
        if (t->id() == id) return t;
    return nullptr;
}

}  // namespace tw
