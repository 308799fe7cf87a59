/*
 * Takes its touches through registerPassingThrough instead of a registration of its own.
 */
#include "ZorMenuPanel.h"

void ZorMenuPanel::registerWithTouchDispatcher() { registerPassingThrough(); }
