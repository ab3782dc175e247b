/*
 * Turns script values into JSON or text by walking them recursively while one budget is charged
 * for everything taken. Both public functions start a fresh budget at depth zero and hand it down
 * by reference, so nested values share the same bounds. A spent budget ends the walk through empty
 * optionals passed up level by level, and its message becomes the caller's error. Excessive depth
 * is not an error: it yields null in JSON and an empty text for an array.
 */
#include "scenes/scripts/ScriptValues.h"

#include <QJSValueIterator>

#include <cmath>

namespace {

// Far deeper than any value of ours; a self-referencing object must not recurse forever.
constexpr int maximumDepth = 64;

// What is left of the limits while one value is converted; the first bound passed is the error.
class Budget final {
public:
    explicit Budget(const ScriptValues::Limits& limits)
        : m_limits(limits), m_values(limits.maximumValues), m_text(limits.maximumTextLength)
    {
    }

    bool takeValues(qint64 count) { return take(m_values, count, m_limits.maximumValues, "elements"); }
    bool takeText(qint64 length) { return take(m_text, length, m_limits.maximumTextLength, "characters"); }

    const QString& error() const { return m_error; }

private:
    // Takes the amount whole or not at all: with 10 left, asking for 11 sets the error and leaves
    // the 10. The comparison comes before the narrowing cast, so the cast value fits and the
    // remainder never goes below zero.
    bool take(qsizetype& left, qint64 amount, qsizetype limit, const char* what)
    {
        if (amount > left) {
            m_error = QStringLiteral("more than %1 %2").arg(QString::number(limit), QLatin1String(what));
            return false;
        }
        left -= static_cast<qsizetype>(amount);
        return true;
    }

    ScriptValues::Limits m_limits;
    qsizetype m_values;
    qsizetype m_text;
    QString m_error;
};

// An array's claimed length, asked for before a single element is read.
quint32 arrayLength(const QJSValue& array)
{
    return array.property(QStringLiteral("length")).toUInt();
}

std::optional<Json> convert(const QJSValue& value, int depth, Budget& budget)
{
    // A value at depth 64 is still converted and one at 65 becomes null. The cut-off is a result,
    // not a failure, so the levels above it are kept.
    if (depth > maximumDepth || value.isNull() || value.isUndefined()) {
        return Json(nullptr);
    }
    if (value.isBool()) {
        return Json(value.toBool());
    }
    if (value.isNumber()) {
        const double number = value.toNumber();
        // JSON has no form for NaN or the infinities, so they become null.
        return std::isfinite(number) ? JsonCoding::withIntegralNumbers(Json(number)) : Json(nullptr);
    }
    if (value.isString()) {
        const QString text = value.toString();
        return budget.takeText(text.size()) ? std::optional(Json(JsonCoding::toStdString(text))) : std::nullopt;
    }
    if (value.isArray()) {
        const quint32 length = arrayLength(value);
        // The claimed length is charged before the loop. With the default limits, new
        // Array(4294967295) fails here at once, without a single pass or allocation for its
        // elements.
        if (!budget.takeValues(length)) {
            return std::nullopt;
        }
        Json array = Json::array();
        for (quint32 i = 0; i < length; ++i) {
            std::optional<Json> element = convert(value.property(i), depth + 1, budget);
            if (!element) {
                return std::nullopt;
            }
            array.push_back(std::move(*element));
        }
        return array;
    }
    if (value.isObject() && !value.isCallable()) {
        Json object = Json::object();
        QJSValueIterator it(value);
        while (it.hasNext()) {
            it.next();
            // Charged before the member is looked at, so skipped ones count too: an object with a
            // number "a" and a function "f" costs two values and two characters, although only "a"
            // is kept.
            if (!budget.takeValues(1) || !budget.takeText(it.name().size())) {
                return std::nullopt;
            }
            const QJSValue member = it.value();
            if (member.isCallable() || member.isUndefined()) {
                continue;
            }
            std::optional<Json> converted = convert(member, depth + 1, budget);
            if (!converted) {
                return std::nullopt;
            }
            object[JsonCoding::toStdString(it.name())] = std::move(*converted);
        }
        return object;
    }
    // Reached by functions, among others. A function as an array element thus becomes null and
    // keeps its place, whereas as an object member it is left out.
    return Json(nullptr);
}

std::optional<QString> text(const QJSValue& value, int depth, Budget& budget)
{
    if (value.isArray()) {
        // As Array.prototype.join(","), element by element; a nesting too deep to be anything but a cycle is empty,
        // as join gives for a cycle.
        const quint32 length = depth > maximumDepth ? 0 : arrayLength(value);
        // Pays for the elements and the commas between them; the elements' own texts are paid for
        // in the recursion. [1, null, "ab"] gives "1,,ab" for three values and 2 + 1 + 2
        // characters. The test for zero keeps the unsigned length - 1 from wrapping round to
        // 4294967295.
        if (!budget.takeValues(length) || !budget.takeText(length > 0 ? length - 1 : 0)) {
            return std::nullopt;
        }
        QString joined;
        for (quint32 i = 0; i < length; ++i) {
            if (i > 0) {
                joined.append(QLatin1Char(','));
            }
            const QJSValue element = value.property(i);
            if (element.isNull() || element.isUndefined()) {
                continue;
            }
            const std::optional<QString> part = text(element, depth + 1, budget);
            if (!part) {
                return std::nullopt;
            }
            joined.append(*part);
        }
        return joined;
    }
    // Null and undefined arrive here only as the outermost value and give "null" and "undefined";
    // inside arrays they were skipped. The length can be checked only once the engine has made the
    // text.
    QString result = value.toString();
    return budget.takeText(result.size()) ? std::optional(std::move(result)) : std::nullopt;
}

template <typename T> std::optional<T> failed(const Budget& budget, QString* error)
{
    // The caller's string is written on failure alone, so after a success it still holds whatever
    // it held before.
    if (error) {
        *error = budget.error();
    }
    return std::nullopt;
}

} // namespace

std::optional<Json> ScriptValues::toJson(const QJSValue& value, QString* error, const Limits& limits)
{
    Budget budget(limits);
    std::optional<Json> json = convert(value, 0, budget);
    return json ? json : failed<Json>(budget, error);
}

std::optional<QString> ScriptValues::toText(const QJSValue& value, QString* error, const Limits& limits)
{
    Budget budget(limits);
    std::optional<QString> result = text(value, 0, budget);
    return result ? result : failed<QString>(budget, error);
}
