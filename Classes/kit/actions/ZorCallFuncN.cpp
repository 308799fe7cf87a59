/*
 * Builds the callback action that hands its running node to the selector.
 */
#include "kit/actions/ZorCallFuncN.h"

tw::CallFuncN* ZorCallFuncN::create(tw::Ref* target, tw::CallNodeSelector selector) {
    return tw::CallFuncN::create(target, selector);
}
