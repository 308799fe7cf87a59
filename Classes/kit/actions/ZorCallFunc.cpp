/*
 * Builds the no-argument callback action; the header's typed template also ends up here.
 */
#include "kit/actions/ZorCallFunc.h"

tw::CallFunc* ZorCallFunc::create(tw::Ref* target, tw::CallSelector selector) {
    return tw::CallFunc::create(target, selector);
}
