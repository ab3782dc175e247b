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
// contract: a name, an identifier and a parameter list whose every description reads. Every call is watched by the
// watchdog; an exception or an interruption is logged every time, handed to the exception reporter, and the call
// yields nothing.
class SceneScript final {
public:
    // Why a script is not loaded.
    enum class LoadError { ignoredIdentifier, noIdentifier, noName, noParams, incompleteParams, unreadableFile };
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

    bool evaluateFile(const QString& path, QString* error);
    std::optional<QJSValue> call(const QJSValue& function, const QString& name, const QJSValueList& arguments);
    std::optional<QString> callForText(const char* name, const QJSValueList& arguments);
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
