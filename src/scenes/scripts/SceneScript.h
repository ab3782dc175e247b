#pragma once

#include "devices/light/SceneGenerator.h"
#include "foundation/lightvalues/SceneParameters.h"
#include "scenes/ai/AISceneColor.h"
#include "scenes/parameters/SceneParameterConfig.h"
#include "scenes/scripts/SceneScriptFolders.h"

#include <QByteArray>
#include <QJSEngine>
#include <QJSValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ScriptWatchdog;

// One loaded scene script in a script engine of its own. An engine belongs to the thread that made it: a script is
// loaded and called on one thread only.
//
// Loading evaluates the include files and the script, adds the wrapper that renders the full scene, and checks the
// contract: a name, an identifier and a parameter list whose every description reads. Everything the script runs is
// watched by the watchdog: each file's evaluation, the wrapper's, every call, and the conversion of what a call gives
// (bounded, see ScriptValues). An exception, an interruption or a value too large to take is logged every time,
// handed to the exception reporter, and the step yields nothing. A script whose own file the watchdog had to stop is
// not loaded; an include file it had to stop is left out of every later script, on every thread.
class SceneScript final {
public:
    // Why a script is not loaded.
    enum class LoadError {
        ignoredIdentifier,
        noIdentifier,
        noName,
        noParams,
        incompleteParams,
        unreadableFile,
        stoppedFile
    };
    struct Loaded {
        std::unique_ptr<SceneScript> script;
        std::optional<LoadError> error;
        // The error as a log line shows it.
        QString message;
    };
    // (the script's identifier, the exception's text)
    using ExceptionReporter = std::function<void(const QString& identifier, const QString& text)>;

    // Scripts that report these identifiers are never loaded.
    static const QStringList& ignoredIdentifiers();

    // A fresh engine with the script's console: half the cost of loading a script, so it may be made ahead.
    static std::unique_ptr<QJSEngine> makeEngine();
    // Exceptions raised while the files are evaluated are logged when logExceptions is set. The script gets the engine
    // when one is given (made by makeEngine() on this thread and never used), else a new one.
    static Loaded load(const SceneScriptSource& source, ScriptWatchdog& watchdog, bool logExceptions = true,
                       std::unique_ptr<QJSEngine> engine = nullptr);
    ~SceneScript();
    SceneScript(const SceneScript&) = delete;
    SceneScript& operator=(const SceneScript&) = delete;
    SceneScript(SceneScript&&) = delete;
    SceneScript& operator=(SceneScript&&) = delete;

    // The files it was loaded from.
    const SceneScriptSource& source() const { return m_source; }
    const QString& name() const { return m_name; }
    const QString& identifier() const { return m_identifier; }
    const std::vector<SceneParameterConfig>& parameterConfigs() const { return m_parameterConfigs; }
    bool supportsAI() const { return !m_parametersForAIColors.isUndefined(); }

    void setExceptionReporter(ExceptionReporter reporter) { m_reporter = std::move(reporter); }

    // The colour texts of getColors(); nothing without the function or when it gives anything but texts.
    std::optional<QStringList> colors();
    // The UTF-8 bytes of getIcon()'s text.
    std::optional<QByteArray> iconData();
    // The body of the light's request for the change the info describes: the on/off or brightness request alone,
    // the full scene (compressed, from the Base64 text of the wrapper) or the rename request.
    std::optional<QByteArray> requestBody(const SceneGenerator::SceneRequestInfo& info);
    // The parameters parametersForAIColors() makes of a palette, over {"scene": identifier}; nothing without the
    // function or when it gives no object.
    std::optional<SceneParameters> parametersForAIColors(const SceneParameters& parameters,
                                                         const std::optional<QList<AISceneColor>>& colors,
                                                         std::optional<double> dynamism);

private:
    SceneScript(SceneScriptSource source, std::unique_ptr<QJSEngine> engine, ScriptWatchdog& watchdog);

    // How a guarded step ended.
    enum class Outcome { succeeded, failed, stopped };
    // What a step does with the value it got, under the same watch: false when it cannot use it, with the reason
    // when that is worth a report (a value too large), without one when the value is merely of another kind.
    using Conversion = std::function<bool(const QJSValue& result, QString* error)>;

    // Runs one step of the script under the watchdog (evaluating a file or calling a function) and then the
    // conversion of its value. An exception, an interruption or a reported conversion failure is logged and handed
    // to the reporter.
    Outcome guarded(const QString& what, const std::function<QJSValue()>& step, const Conversion& convert = {});
    // False, with the reason, when the file cannot be read or the watchdog had to stop it.
    bool evaluateFile(const QString& path, bool include, QString* error);
    Outcome call(const QJSValue& function, const QString& name, const QJSValueList& arguments,
                 const Conversion& convert);
    std::optional<QString> callForText(const char* name, const QJSValueList& arguments);
    std::optional<std::vector<SceneParameterConfig>> readParameters(bool* complete);
    QJSValue global(const char* name) const;

    SceneScriptSource m_source;
    std::unique_ptr<QJSEngine> m_engine;
    ScriptWatchdog& m_watchdog;
    ExceptionReporter m_reporter;
    bool m_logExceptions = true;
    QString m_name;
    QString m_identifier;
    std::vector<SceneParameterConfig> m_parameterConfigs;
    QJSValue m_parametersForAIColors;
};
