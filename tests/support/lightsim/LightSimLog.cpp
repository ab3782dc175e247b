/*
 * Defines the simulated light's log category, silent below info by default.
 */
#include "tests/support/lightsim/LightSimLog.h"

Q_LOGGING_CATEGORY(lightSimLog, "lumidock.lightsim", QtInfoMsg)
