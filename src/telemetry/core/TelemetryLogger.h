#pragma once

#include <QString>

// The log of one telemetry type. Lines go to the application's log in the category "telemetry", behind the type's
// label ("com.velbrin.telemetry.UserIdentity: "), so that one type's lines can be picked out of the journal. Telemetry
// never fails towards the application: its objects log what went wrong here and go on.
class TelemetryLogger final {
public:
    enum class Level { trace, debug, info, warning, error };

    // The label is "com.velbrin.telemetry." followed by the type name.
    explicit TelemetryLogger(const char* typeName);

    void log(Level level, const QString& message) const;

private:
    QString m_label;
};
