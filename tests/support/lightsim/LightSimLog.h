#pragma once

#include <QLoggingCategory>

// What the simulated light does and refuses, for a developer watching it; debug lines are off unless enabled with
// QT_LOGGING_RULES="lumidock.lightsim.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lightSimLog)
