/*
 * Builds the engine's hide action, so hiding can be a step among other actions.
 */
#include "kit/actions/ZorHide.h"

tw::Hide* ZorHide::create() {
    return tw::Hide::create();
}
