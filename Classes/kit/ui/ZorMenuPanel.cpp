/*
 * Replaces only the registration, so touches also reach the other receivers.
 */
#include "kit/ui/ZorMenuPanel.h"

void ZorMenuPanel::registerWithTouchDispatcher() { registerPassingThrough(); }
