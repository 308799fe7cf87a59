/*
 * Writes a touch point to the engine log, coordinate by coordinate.
 */
#include "shell/SceneMaker.h"

#include "engine/base/Log.h"

void logTouchPoint(tw::Point point) {
    tw::logInfo("%f", point.x);
    tw::logInfo("%f", point.y);
}
