/*
 * Builds the engine's show action, so showing can be a step among other actions.
 */
#include "kit/actions/ZorShow.h"

tw::Show* ZorShow::create() {
    return tw::Show::create();
}
