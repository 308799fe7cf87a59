/*
 * Builds an action that runs others at the same time, from a pair, an array or a null-ended list.
 * The header's applySpawn template comes through the list form, so the null rule there holds for
 * it too.
 */
#include "kit/actions/ZorSpawn.h"

#include <vector>

tw::Spawn* ZorSpawn::applyWithTwoActions(tw::FiniteTimeAction* first, tw::FiniteTimeAction* second) {
    return tw::Spawn::create(first, second);
}

tw::Spawn* ZorSpawn::applyWithArray(tw::Array* actions) {
    std::vector<tw::FiniteTimeAction*> list;
    // A null array leaves the list empty, the case in which the result is null.
    if (actions)
        for (tw::Ref* r : actions->data())
            if (auto* a = dynamic_cast<tw::FiniteTimeAction*>(r)) list.push_back(a);
    return tw::Spawn::create(list);
}

tw::Spawn* ZorSpawn::applyWithVariableList(tw::FiniteTimeAction* first,
                                            std::initializer_list<tw::FiniteTimeAction*> rest) {
    std::vector<tw::FiniteTimeAction*> list;
    // With a null `first` the list stays empty, even if `rest` holds actions.
    if (first) {
        list.push_back(first);
        for (tw::FiniteTimeAction* a : rest) {
            if (!a) break;
            list.push_back(a);
        }
    }
    return tw::Spawn::create(list);
}
