#pragma once
// Actions run together; lasts as long as the longest.
// Returns a new autoreleased action, not yet running (null, with the error in the log, when
// there is nothing to run).
#include <concepts>
#include <initializer_list>

#include "engine/actions/ActionComposite.h"
#include "engine/base/Array.h"

class ZorSpawn {
public:
    // `first` and the following actions in order, up to the first null: callers may end
    // the list with nullptr as they always have. The arguments are typed, so nothing past
    // the last one is ever read.
    template <class... Rest>
        requires(std::convertible_to<Rest, tw::FiniteTimeAction*> && ...)
    static tw::Spawn* applySpawn(tw::FiniteTimeAction* first, Rest... rest) {
        return applyWithVariableList(first, {static_cast<tw::FiniteTimeAction*>(rest)...});
    }
    static tw::Spawn* applyWithTwoActions(tw::FiniteTimeAction* first, tw::FiniteTimeAction* second);
    // The array's actions in order; entries that are not actions are skipped.
    static tw::Spawn* applyWithArray(tw::Array* actions);
    // `first`, then `rest` up to its first null.
    static tw::Spawn* applyWithVariableList(tw::FiniteTimeAction* first,
                                             std::initializer_list<tw::FiniteTimeAction*> rest);
};
