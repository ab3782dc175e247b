#pragma once

#include <QString>

#include <functional>

// The log of one telemetry type. Lines go to the application's log in the category "telemetry", behind the type's
// label ("com.velbrin.telemetry.UserIdentity: "), so that one type's lines can be picked out of the journal. Telemetry
// never fails towards the application: its objects log what went wrong here and go on.
//
// This is the telemetry modules' own logging facade: a handler added here (the crash-report log handler) hears the
// telemetry types' records and nothing else the program logs. Handlers are called on the logging thread, may be
// added and removed from any thread, and must not log through this facade themselves.
class TelemetryLogger final {
public:
    enum class Level { trace, debug, info, warning, error };

    using Handler = std::function<void(const QString& label, Level level, const QString& message)>;

    // The label is "com.velbrin.telemetry." followed by the type name.
    explicit TelemetryLogger(const char* typeName);

    const QString& label() const { return m_label; }
    void log(Level level, const QString& message) const;

    // Every later record of every telemetry logger also goes to the handler, until it is removed with the returned
    // token.
    static int addHandler(Handler handler);
    static void removeHandler(int token);

private:
    QString m_label;
};
