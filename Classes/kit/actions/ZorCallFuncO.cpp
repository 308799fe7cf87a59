/*
 * Builds the callback action whose argument is an object fixed at creation.
 */
#include "kit/actions/ZorCallFuncO.h"

tw::CallFuncO* ZorCallFuncO::create(tw::Ref* target, tw::CallObjectSelector selector, tw::Ref* object) {
    return tw::CallFuncO::create(target, selector, object);
}
