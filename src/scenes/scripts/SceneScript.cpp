#include "scenes/scripts/SceneScript.h"

#include "foundation/logging/Logger.h"
#include "scenes/scripts/ScriptValues.h"
#include "scenes/scripts/ScriptWatchdog.h"

#include <QFile>
#include <QFileInfo>
#include <QJSEngine>
#include <QObject>
#include <QStringDecoder>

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

// The console of a script: console.log(text) goes to the program's log.
class ScriptConsole final : public QObject {
    Q_OBJECT

public:
    Q_INVOKABLE void log(const QJSValue& text) const
    {
        public_os_log(LogCategory::General, LogLevel::Default, QStringLiteral("js-log: %1").arg(text.toString()));
    }
};

const QStringList& SceneScript::ignoredIdentifiers()
{
    static const QStringList identifiers = {QStringLiteral("com.trandel.ld.sc.ai-dynamic"),
                                            QStringLiteral("com.trandel.ld.sc.ai-snake")};
    return identifiers;
}

SceneScript::SceneScript(SceneScriptSource source, std::unique_ptr<QJSEngine> engine, ScriptWatchdog& watchdog)
    : m_source(std::move(source)), m_engine(std::move(engine)), m_watchdog(watchdog)
{
}

SceneScript::~SceneScript() = default;

std::unique_ptr<QJSEngine> SceneScript::makeEngine()
{
    auto engine = std::make_unique<QJSEngine>();
    engine->globalObject().setProperty(QStringLiteral("console"), engine->newQObject(new ScriptConsole));
    return engine;
}

SceneScript::Loaded SceneScript::load(const SceneScriptSource& source, ScriptWatchdog& watchdog, bool logExceptions,
                                      std::unique_ptr<QJSEngine> engine)
{
    std::unique_ptr<SceneScript> script(new SceneScript(source, engine ? std::move(engine) : makeEngine(), watchdog));
    script->m_logExceptions = logExceptions;

    QString error;
    for (const QString& path : source.includes + QStringList{source.path}) {
        if (!script->evaluateFile(path, &error)) {
            return {nullptr, LoadError::unreadableFile, error};
        }
    }
    script->m_engine->evaluate(wrapper, source.path);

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
    const std::optional<QJSValue> parameters =
        script->call(script->global("getParameters"), QStringLiteral("getParameters"), {});
    if (!parameters || !parameters->isArray()) {
        return {nullptr, LoadError::noParams, QStringLiteral("no parameters")};
    }
    const quint32 count = parameters->property(QStringLiteral("length")).toUInt();
    for (quint32 i = 0; i < count; ++i) {
        const QJSValue description = parameters->property(i);
        std::optional<SceneParameterConfig> config =
            description.isObject() ? SceneParameterConfig::fromConfig(description.toVariant().toMap()) : std::nullopt;
        if (!config) {
            return {nullptr, LoadError::incompleteParams, QStringLiteral("incomplete parameters")};
        }
        script->m_parameterConfigs.push_back(std::move(*config));
    }
    script->m_name = *name;
    script->m_identifier = *identifier;
    script->m_parametersForAIColors = script->global("parametersForAIColors");
    script->m_logExceptions = true;
    return {std::move(script), std::nullopt, QString()};
}

bool SceneScript::evaluateFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(file.readAll());
    if (decoder.hasError()) {
        *error = QStringLiteral("%1 is not UTF-8 text").arg(QFileInfo(path).fileName());
        return false;
    }
    const QJSValue result = m_engine->evaluate(text, path);
    if (result.isError() && m_logExceptions) {
        logException(result.toString());
    }
    return true;
}

QJSValue SceneScript::global(const char* name) const
{
    return m_engine->globalObject().property(QString::fromLatin1(name));
}

std::optional<QJSValue> SceneScript::call(const QJSValue& function, const QString& name, const QJSValueList& arguments)
{
    QString exception;
    QJSValue result;
    if (!function.isCallable()) {
        exception = QStringLiteral("TypeError: %1 is not a function").arg(name);
    } else {
        const ScriptWatchdog::Watch watch(m_watchdog, *m_engine);
        result = function.call(arguments);
        if (watch.interrupted()) {
            exception =
                QStringLiteral("%1 ran longer than %2 ms and was stopped").arg(name).arg(m_watchdog.limit().count());
            static_cast<void>(m_engine->catchError());
        } else if (m_engine->hasError()) {
            exception = m_engine->catchError().toString();
        } else if (result.isError()) {
            exception = result.toString();
        }
    }
    if (exception.isEmpty()) {
        return result;
    }
    if (m_logExceptions) {
        logException(exception);
    }
    if (m_reporter) {
        m_reporter(m_identifier, exception);
    }
    return std::nullopt;
}

std::optional<QString> SceneScript::callForText(const char* name, const QJSValueList& arguments)
{
    const std::optional<QJSValue> result = call(global(name), QString::fromLatin1(name), arguments);
    if (!result || result->isUndefined() || result->isNull()) {
        return std::nullopt;
    }
    return result->toString();
}

std::optional<QStringList> SceneScript::colors()
{
    const QJSValue function = global("getColors");
    if (function.isUndefined()) {
        return std::nullopt;
    }
    const std::optional<QJSValue> result = call(function, QStringLiteral("getColors"), {});
    if (!result || !result->isArray()) {
        return std::nullopt;
    }
    QStringList colours;
    const quint32 count = result->property(QStringLiteral("length")).toUInt();
    for (quint32 i = 0; i < count; ++i) {
        const QJSValue element = result->property(i);
        if (!element.isString()) {
            return std::nullopt;
        }
        colours.append(element.toString());
    }
    return colours;
}

std::optional<QByteArray> SceneScript::iconData()
{
    const std::optional<QString> text = callForText("getIcon", {});
    return text ? std::optional(text->toUtf8()) : std::nullopt;
}

std::optional<QByteArray> SceneScript::requestBody(const SceneGenerator::SceneRequestInfo& info)
{
    const QVariant entry = info.parameters.value(additionalSceneParameterKeyName(AdditionalSceneParameterKey::scene));
    const std::optional<QString> scene =
        entry.typeId() == QMetaType::QString ? std::optional(entry.toString()) : std::nullopt;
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
    const std::optional<QJSValue> result =
        call(m_parametersForAIColors, QStringLiteral("parametersForAIColors"), {plain, palette, dynamismValue});
    if (!result || !result->isObject() || result->isArray() || result->isCallable()) {
        return std::nullopt;
    }
    SceneParameters made = sceneParametersForIdentifier(m_identifier);
    const Json object = ScriptValues::toJson(*result);
    for (auto it = object.begin(); it != object.end(); ++it) {
        made.insert_or_assign(JsonCoding::toQString(it.key()), SceneValue(it.value()));
    }
    return made;
}

#include "SceneScript.moc"
