/*
 * Forwards creation to the engine's hide action and changes nothing.
 */
#include "ZorHide.h"

tw::Hide* ZorHide::create() {
    return tw::Hide::create();
}
