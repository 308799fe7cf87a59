/*
 * Builds the node callback action and hands `data` on as a bare pointer.
 */
#include "kit/actions/ZorCallFuncND.h"

tw::CallFuncND* ZorCallFuncND::create(tw::Ref* target, tw::CallNodeDataSelector selector, void* data) {
    return tw::CallFuncND::create(target, selector, data);
}
