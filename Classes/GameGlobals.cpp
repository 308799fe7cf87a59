/*
 * Defines the shared release-point coordinates; both are zero until something writes them.
 */
#include "GameGlobals.h"

float getposX = 0;
float getposY = 0;
