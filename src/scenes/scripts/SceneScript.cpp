/*
 * Runs a scene script in a JavaScript engine and turns what its functions answer into C++ values.
 * load() evaluates the includes, the script's own file and the rendering wrapper in that order,
 * then asks for name, identifier and parameters, and hands the script out only when all of it
 * worked. Files and functions run through guarded(), which limits their time, takes errors out of
 * the engine and converts the result while the time still counts. call() and callForText() build
 * on it, and the requests, colours and AI parameters build on those. An unusable answer comes back
 * as an empty value, and exceptions can also go to the log and a reporter.
 */
#include "scenes/scripts/SceneScript.h"

#include "foundation/logging/Logger.h"
#include "foundation/requests/Utf8Text.h"
#include "scenes/scripts/ScriptValues.h"
#include "scenes/scripts/ScriptWatchdog.h"

#include <QFile>
#include <QFileInfo>
#include <QJSEngine>
#include <QObject>

namespace {

// Every script renders its full scene through this wrapper, evaluated after the script so that it has the last word.
const QString wrapper =
    QStringLiteral("function generateBase64Request(sceneID, sceneName, numLeds, lightsOn, brightness, parameters) {\n"
                   "    let scene = generateScene(sceneID, sceneName, numLeds, parameters);\n"
                   "    let deflated = deflatedSceneRequest(scene, lightsOn, brightness, parameters);\n"
                   "    return fromByteArray(deflated);\n"
                   "}");

void logException(const QString& text)
{
    public_os_log(LogCategory::General, LogLevel::Error,
                  QStringLiteral("Exception while evaluating JavaScript: %1").arg(text));
}

} // namespace

// The console of a script: console.log(text) goes to the program's log. It runs inside the script's watched call, but
// its text is made here: bounded like every value taken from a script.
class ScriptConsole final : public QObject {
    Q_OBJECT

public:
    // Q_INVOKABLE is what lets a script call this method. When toText() gives no text, its error
    // is logged instead, so the call leaves a line either way.
    Q_INVOKABLE void log(const QJSValue& text) const
    {
        QString error;
        const std::optional<QString> line = ScriptValues::toText(text, &error);
        public_os_log(LogCategory::General, LogLevel::Default, QStringLiteral("js-log: %1").arg(line.value_or(error)));
    }
};

// load() refuses a script that answers one of these identifiers. The list is made at the first
// call, and C++ makes another thread that arrives meanwhile wait for it.
const QStringList& SceneScript::ignoredIdentifiers()
{
    static const QStringList identifiers = {QStringLiteral("com.trandel.ld.sc.ai-dynamic"),
                                            QStringLiteral("com.trandel.ld.sc.ai-snake")};
    return identifiers;
}

// Runs no script code; the functions of the script exist only after load() has evaluated its
// files.
SceneScript::SceneScript(SceneScriptSource source, std::unique_ptr<QJSEngine> engine, ScriptWatchdog& watchdog)
    : m_source(std::move(source)), m_engine(std::move(engine)), m_watchdog(watchdog)
{
}

SceneScript::~SceneScript() = default;

std::unique_ptr<QJSEngine> SceneScript::makeEngine()
{
    auto engine = std::make_unique<QJSEngine>();
    // The console is in place before the first file runs, since code at the top level of a file
    // may log already. The object has no parent, so newQObject() leaves its deletion to the
    // engine.
    engine->globalObject().setProperty(QStringLiteral("console"), engine->newQObject(new ScriptConsole));
    return engine;
}

// Until the last line only this function owns the script, so each early return also destroys the
// half-loaded script and its engine. An engine handed in is used as it is; otherwise makeEngine()
// supplies one with a console.
SceneScript::Loaded SceneScript::load(const SceneScriptSource& source, ScriptWatchdog& watchdog, bool logExceptions,
                                      std::unique_ptr<QJSEngine> engine)
{
    std::unique_ptr<SceneScript> script(new SceneScript(source, engine ? std::move(engine) : makeEngine(), watchdog));
    script->m_logExceptions = logExceptions;

    QString error;
    // The includes come first because code at the top level of the script may already use what
    // they define. They share one global object, so their order counts too.
    for (const QString& path : source.includes) {
        if (!script->evaluateFile(path, true, &error)) {
            return {nullptr, LoadError::unreadableFile, error};
        }
    }
    if (!script->evaluateFile(source.path, false, &error)) {
        return {nullptr, error.isEmpty() ? LoadError::unreadableFile : LoadError::stoppedFile, error};
    }
    // Evaluating only defines the function. The functions it calls, such as generateScene(), are
    // looked up when it runs, so a script that lacks them can still load and fails at its first
    // full rendering. The script's path goes along so that the engine attributes errors in the
    // wrapper to this script.
    script->guarded(QStringLiteral("generateBase64Request"),
                    [&script] { return script->m_engine->evaluate(wrapper, script->m_source.path); });

    // While loading, exceptions are at most logged: the script is nobody's yet (no reporter), so nobody is told.
    const std::optional<QString> name = script->callForText("getName", {});
    if (!name) {
        return {nullptr, LoadError::noName, QStringLiteral("no name")};
    }
    const std::optional<QString> identifier = script->callForText("getIdentifier", {});
    if (!identifier) {
        return {nullptr, LoadError::noIdentifier, QStringLiteral("no identifier")};
    }
    if (ignoredIdentifiers().contains(*identifier)) {
        return {nullptr, LoadError::ignoredIdentifier, QStringLiteral("ignored identifier")};
    }
    // Keeps two failures apart: an answer that is no usable list leaves configs empty, while a
    // list with one bad description clears this flag. Neither loads, so a script never runs with
    // part of its parameters.
    bool complete = true;
    std::optional<std::vector<SceneParameterConfig>> configs = script->readParameters(&complete);
    if (!configs) {
        return {nullptr, LoadError::noParams, QStringLiteral("no parameters")};
    }
    if (!complete) {
        return {nullptr, LoadError::incompleteParams, QStringLiteral("incomplete parameters")};
    }
    script->m_parameterConfigs = std::move(*configs);
    script->m_name = *name;
    script->m_identifier = *identifier;
    // Looked up once, after the files have run, and undefined when the script has no such
    // function. Later calls use this value, even if the script assigns the global anew.
    script->m_parametersForAIColors = script->global("parametersForAIColors");
    // The caller's choice covers the loading alone; from here on exceptions are logged in any
    // case.
    script->m_logExceptions = true;
    return {std::move(script), std::nullopt, QString()};
}

// Answers whether loading may go on, not whether the file ran without error: after an exception it
// still gives true, and functions that are missing as a result show up when load() calls them.
// When it gives false, the reason is in error.
bool SceneScript::evaluateFile(const QString& path, bool include, QString* error)
{
    // An include that was stopped before counts as evaluated, so scripts that can do without it
    // still load.
    if (include && m_watchdog.hasStoppedFile(path)) {
        return true;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    const QString fileName = QFileInfo(path).fileName();
    const std::optional<QString> text = utf8Text(file.readAll());
    if (!text) {
        *error = QStringLiteral("%1 is not UTF-8 text").arg(fileName);
        return false;
    }
    if (guarded(fileName, [this, &text, &path] { return m_engine->evaluate(*text, path); }) != Outcome::stopped) {
        return true;
    }
    // A file that never ends would cost the limit again for every script and on every thread.
    m_watchdog.noteStoppedFile(path);
    if (include) {
        public_os_log(LogCategory::General, LogLevel::Error,
                      QStringLiteral("%1 is left out of every scene script loaded from now on").arg(fileName));
        return true;
    }
    *error = QStringLiteral("%1 ran longer than %2 ms and was stopped")
                 .arg(fileName, QString::number(m_watchdog.limit().count()));
    return false;
}

// A global that does not exist gives undefined, not an error; call() then turns it into a failure,
// while colors() takes it as a sign that the function is optional.
QJSValue SceneScript::global(const char* name) const
{
    return m_engine->globalObject().property(QString::fromLatin1(name));
}

// Runs one step and sorts its end in a fixed order: stopped, thrown, error returned, value refused
// with a reason, value refused without one. Being stopped is tested first because it can leave an
// error in the engine as well, which would then pass for an ordinary exception.
SceneScript::Outcome SceneScript::guarded(const QString& what, const std::function<QJSValue()>& step,
                                          const Conversion& convert)
{
    QString exception;
    Outcome outcome = Outcome::succeeded;
    {
        // The watch lasts until the end of this block, so time spent in the conversion counts as
        // well; logging and the reporter come after it.
        const ScriptWatchdog::Watch watch(m_watchdog, *m_engine);
        const QJSValue result = step();
        QString rejection;
        // The conversion runs only on a result that is no error and was not interrupted. The tests
        // are repeated below because the conversion can itself run script code, such as a getter,
        // and be stopped or throw.
        const bool converted =
            watch.interrupted() || m_engine->hasError() || result.isError() || !convert || convert(result, &rejection);
        if (watch.interrupted()) {
            outcome = Outcome::stopped;
            exception = QStringLiteral("%1 ran longer than %2 ms and was stopped")
                            .arg(what, QString::number(m_watchdog.limit().count()));
            // Clears the error from the engine; left there, it would make the next step look as if
            // it had failed.
            static_cast<void>(m_engine->catchError());
        } else if (m_engine->hasError()) {
            exception = m_engine->catchError().toString();
        } else if (result.isError()) {
            exception = result.toString();
        } else if (!rejection.isEmpty()) {
            exception = QStringLiteral("%1 gave a value too large to take (%2)").arg(what, rejection);
        } else if (!converted) {
            // Refused without a reason, as for a null where a text was wanted: the caller sees a
            // failure, but nothing is logged or reported.
            return Outcome::failed;
        }
    }
    if (exception.isEmpty()) {
        return outcome;
    }
    if (m_logExceptions) {
        logException(exception);
    }
    if (m_reporter) {
        m_reporter(m_identifier, exception);
    }
    // An exception turns success into failure, but stopped is kept, because evaluateFile() must
    // tell a file that never ends from one that throws.
    return outcome == Outcome::succeeded ? Outcome::failed : outcome;
}

// For something that is no function the step returns an error object, such as "getName is not a
// function", which guarded() handles like an exception. The step holds references to the
// arguments, which works because guarded() runs it before returning.
SceneScript::Outcome SceneScript::call(const QJSValue& function, const QString& name, const QJSValueList& arguments,
                                       const Conversion& convert)
{
    return guarded(
        name,
        [this, &function, &name, &arguments] {
            // Calling what is no function fails as it would in the script.
            return function.isCallable() ? function.call(arguments)
                                         : m_engine->newErrorObject(QJSValue::TypeError,
                                                                    QStringLiteral("%1 is not a function").arg(name));
        },
        convert);
}

std::optional<QString> SceneScript::callForText(const char* name, const QJSValueList& arguments)
{
    std::optional<QString> text;
    const Outcome outcome =
        call(global(name), QString::fromLatin1(name), arguments, [&text](const QJSValue& result, QString* error) {
            // Null and undefined have no string form that means anything: no result, and nothing to report.
            if (result.isUndefined() || result.isNull()) {
                return false;
            }
            text = ScriptValues::toText(result, error);
            return text.has_value();
        });
    // The outcome decides, not the text: a conversion may have filled it and still have run past
    // the limit.
    return outcome == Outcome::succeeded ? text : std::nullopt;
}

std::optional<std::vector<SceneParameterConfig>> SceneScript::readParameters(bool* complete)
{
    std::optional<std::vector<SceneParameterConfig>> configs;
    const Outcome outcome =
        call(global("getParameters"), QStringLiteral("getParameters"), {},
             [&configs, complete](const QJSValue& result, QString* error) {
                 if (!result.isArray()) {
                     return false;
                 }
                 const std::optional<Json> descriptions = ScriptValues::toJson(result, error);
                 if (!descriptions) {
                     return false;
                 }
                 // Set before the loop so that an empty array means a script with no parameters,
                 // which loads, unlike an answer that is no array.
                 configs.emplace();
                 for (const Json& description : *descriptions) {
                     std::optional<SceneParameterConfig> config =
                         description.is_object()
                             ? SceneParameterConfig::fromConfig(SceneValue(description).unwrappedValue().toMap())
                             : std::nullopt;
                     // One bad description ends the reading, yet the conversion returns true: the
                     // call itself worked, and the flag tells load() what was wrong. Returning
                     // false would read as having no parameters at all.
                     if (!config) {
                         *complete = false;
                         return true;
                     }
                     configs->push_back(std::move(*config));
                 }
                 return true;
             });
    return outcome == Outcome::succeeded ? std::move(configs) : std::nullopt;
}

std::optional<QStringList> SceneScript::colors()
{
    const QJSValue function = global("getColors");
    // A script need not have getColors. Its absence is tested before the call, since call() would
    // report it as an exception.
    if (function.isUndefined()) {
        return std::nullopt;
    }
    std::optional<QStringList> colours;
    const Outcome outcome =
        call(function, QStringLiteral("getColors"), {}, [&colours](const QJSValue& result, QString* error) {
            if (!result.isArray()) {
                return false;
            }
            const std::optional<Json> list = ScriptValues::toJson(result, error);
            if (!list) {
                return false;
            }
            // Collected aside and moved out at the end, so one element that is no text gives no
            // colours instead of the first few.
            QStringList texts;
            for (const Json& element : *list) {
                if (!element.is_string()) {
                    return false;
                }
                texts.append(JsonCoding::toQString(element.get<std::string>()));
            }
            colours = std::move(texts);
            return true;
        });
    return outcome == Outcome::succeeded ? colours : std::nullopt;
}

std::optional<QByteArray> SceneScript::iconData()
{
    const std::optional<QString> text = callForText("getIcon", {});
    return text ? std::optional(text->toUtf8()) : std::nullopt;
}

// The flags are tested in order: toggleOnly wins over brightnessOnly, which wins over
// sceneNameOnly, and with none set the full scene is rendered. Only the full rendering arrives as
// Base64 and is decoded; the short requests are sent as the UTF-8 bytes of the text.
std::optional<QByteArray> SceneScript::requestBody(const SceneGenerator::SceneRequestInfo& info)
{
    const QVariant entry = info.parameters.value(additionalSceneParameterKeyName(AdditionalSceneParameterKey::scene));
    const std::optional<QString> scene =
        entry.typeId() == QMetaType::QString ? std::optional(entry.toString()) : std::nullopt;
    // The caller must pick the script by the identifier in the parameters, as qFatal() ends the
    // program on a mismatch. A missing entry or one that is no text counts as a mismatch and is
    // shown as "nil".
    if (scene != m_identifier) {
        qFatal("scene id in parameters %s != scene identifier %s", qPrintable(scene.value_or(QStringLiteral("nil"))),
               qPrintable(m_identifier));
    }
    std::optional<QString> text;
    if (info.toggleOnly) {
        text = callForText("toggleSceneOnRequest", {info.identifier, info.lightOn});
    } else if (info.brightnessOnly) {
        text = callForText("changeBrightnessRequest", {info.identifier, info.brightness});
    } else if (!info.sceneNameOnly) {
        const std::optional<QString> base64 =
            callForText("generateBase64Request", {info.identifier, info.sceneName, info.ledCount, info.lightOn,
                                                  info.brightness, m_engine->toScriptValue(info.parameters)});
        if (!base64) {
            return std::nullopt;
        }
        // Aborting on errors makes the decoding all or nothing; the default would skip stray
        // characters and hand on damaged bytes.
        const QByteArray::FromBase64Result decoded =
            QByteArray::fromBase64Encoding(base64->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // Latin-1 maps a character outside it to "?", which the strict decoding refuses as any stray character.
        return decoded ? std::optional(*decoded) : std::nullopt;
    } else {
        text = callForText("changeSceneNameRequest", {info.identifier, info.sceneName});
    }
    return text ? std::optional(text->toUtf8()) : std::nullopt;
}

std::optional<SceneParameters> SceneScript::parametersForAIColors(const SceneParameters& parameters,
                                                                  const std::optional<QList<AISceneColor>>& colors,
                                                                  std::optional<double> dynamism)
{
    if (!supportsAI()) {
        return std::nullopt;
    }
    // Starts as null, as dynamism does when absent, so the script can tell that no palette was
    // given from a palette without colours.
    QJSValue palette(QJSValue::NullValue);
    if (colors) {
        palette = m_engine->newArray(static_cast<quint32>(colors->size()));
        for (qsizetype i = 0; i < colors->size(); ++i) {
            QJSValue colour = m_engine->newObject();
            colour.setProperty(QStringLiteral("weight"), static_cast<double>(colors->at(i).weight));
            colour.setProperty(QStringLiteral("colorString"), colors->at(i).colorString);
            colour.setProperty(QStringLiteral("description"), colors->at(i).description);
            palette.setProperty(static_cast<quint32>(i), colour);
        }
    }
    QJSValue plain = m_engine->newObject();
    for (const auto& [key, value] : parameters) {
        plain.setProperty(key, m_engine->toScriptValue(value.unwrappedValue()));
    }
    const QJSValue dynamismValue = dynamism ? QJSValue(*dynamism) : QJSValue(QJSValue::NullValue);
    std::optional<Json> object;
    const Outcome outcome = call(m_parametersForAIColors, QStringLiteral("parametersForAIColors"),
                                 {plain, palette, dynamismValue}, [&object](const QJSValue& result, QString* error) {
                                     // JavaScript counts arrays and functions as objects too, but
                                     // neither is a map of parameters, so both are refused,
                                     // without a report.
                                     if (!result.isObject() || result.isArray() || result.isCallable()) {
                                         return false;
                                     }
                                     object = ScriptValues::toJson(result, error);
                                     return object.has_value();
                                 });
    if (outcome != Outcome::succeeded || !object) {
        return std::nullopt;
    }
    // The result starts from the script's identifier and not from the parameters passed in, so
    // what the script leaves out of its answer is absent: an answer of {"speed": 3} adds just
    // "speed".
    SceneParameters made = sceneParametersForIdentifier(m_identifier);
    for (auto it = object->begin(); it != object->end(); ++it) {
        const QString key = JsonCoding::toQString(it.key());
        // The scene stays this script's: an answer that named another would have that script render it.
        if (additionalSceneParameterKeyFromName(key)) {
            LD_LOG(Error, General,
                   QStringLiteral("parametersForAIColors of %1 answered the reserved key %2, which is ignored")
                       .arg(m_identifier, key));
            continue;
        }
        made.insert_or_assign(key, SceneValue(it.value()));
    }
    return made;
}

#include "SceneScript.moc"
