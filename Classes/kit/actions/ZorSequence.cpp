/*
 * Builds an action that runs others one after another, from a pair, an array or a null-ended list.
 * The array and list forms first gather raw pointers in a local vector, in the order given.
 */
#include "kit/actions/ZorSequence.h"

#include <vector>

tw::Sequence* ZorSequence::applyWithTwoActions(tw::FiniteTimeAction* first, tw::FiniteTimeAction* second) {
    return tw::Sequence::create(first, second);
}

tw::Sequence* ZorSequence::applyWithArray(tw::Array* actions) {
    std::vector<tw::FiniteTimeAction*> list;
    // A null array leaves the list empty, and the engine's create still gets that empty list.
    if (actions)
        for (tw::Ref* r : actions->data())
            if (auto* a = dynamic_cast<tw::FiniteTimeAction*>(r)) list.push_back(a);
    return tw::Sequence::create(list);
}

tw::Sequence* ZorSequence::applyWithVariableList(tw::FiniteTimeAction* first,
                                            std::initializer_list<tw::FiniteTimeAction*> rest) {
    std::vector<tw::FiniteTimeAction*> list;
    if (first) {
        list.push_back(first);
        for (tw::FiniteTimeAction* a : rest) {
            // A null ends the list and is not skipped: a, null, b gives only a.
            if (!a) break;
            list.push_back(a);
        }
    }
    return tw::Sequence::create(list);
}
