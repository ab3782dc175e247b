/*
 * Checks property values against the analytics limits and gathers what breaks them in a
 * ValidationResult, without changing a value or stopping at the first finding. validateForMixpanel
 * starts check at path "$" and depth 1; check recurses through maps and lists and hands a list
 * that holds an object to checkListOfObjects, which calls check again for the members it accepts.
 * The overload for a whole property map does this per property, puts the property's key in place
 * of "$" and then measures the JSON of all properties together. ValidationError carries one
 * finding and puts it into words.
 */
#include "telemetry/core/PropertyValue.h"

#include <QStringBuilder>

#include <algorithm>

namespace {

using Limits = PropertyValue::MixpanelLimits;

// For the path "$.items" and index 2 this gives "$.items[2]"; indexes count from 0.
QString elementPath(const QString& path, std::size_t index)
{
    return path % QLatin1Char('[') % QString::number(index) % QLatin1Char(']');
}

// Looks at direct elements only: for [[{}]] the outer list holds no object, but the inner one does
// once check reaches it. An empty list holds none.
bool holdsObject(const PropertyValue::Array& elements)
{
    return std::any_of(elements.begin(), elements.end(),
                       [](const PropertyValue& element) { return element.kind() == PropertyValue::Kind::Dictionary; });
}

} // namespace

PropertyValue::ValidationError::ValidationError(Case errorCase, QString path, qint64 maximum, qint64 actual)
    : m_case(errorCase), m_path(std::move(path)), m_maximum(maximum), m_actual(actual)
{
}

PropertyValue::ValidationError PropertyValue::ValidationError::nestingTooDeep(QString path, qint64 maxAllowed,
                                                                              qint64 actual)
{
    return {Case::nestingTooDeep, std::move(path), maxAllowed, actual};
}

PropertyValue::ValidationError PropertyValue::ValidationError::tooManyKeys(QString path, qint64 maxAllowed,
                                                                           qint64 actual)
{
    return {Case::tooManyKeys, std::move(path), maxAllowed, actual};
}

PropertyValue::ValidationError PropertyValue::ValidationError::stringTooLong(QString path, qint64 maxBytes,
                                                                             qint64 actualBytes)
{
    return {Case::stringTooLong, std::move(path), maxBytes, actualBytes};
}

// The size belongs to the property map as a whole, so there is no path, and forProperty leaves
// such an error as it is.
PropertyValue::ValidationError PropertyValue::ValidationError::propertySizeTooLarge(qint64 maxBytes,
                                                                                    qint64 estimatedBytes)
{
    return {Case::propertySizeTooLarge, QString(), maxBytes, estimatedBytes};
}

// This rule has no number to exceed, so both numbers are 0 and description() leaves them out.
PropertyValue::ValidationError PropertyValue::ValidationError::nestedObjectInList(QString path)
{
    return {Case::nestedObjectInList, std::move(path), 0, 0};
}

QString PropertyValue::ValidationError::description() const
{
    const QString maximum = QString::number(m_maximum);
    const QString actual = QString::number(m_actual);
    switch (m_case) {
    case Case::nestingTooDeep:
        return u"Nesting too deep at '" % m_path % u"': max " % maximum % u", got " % actual;
    case Case::tooManyKeys:
        return u"Too many keys at '" % m_path % u"': max " % maximum % u", got " % actual;
    case Case::stringTooLong:
        return u"String too long at '" % m_path % u"': max " % maximum % u" bytes, got " % actual;
    case Case::propertySizeTooLarge:
        return u"Property size too large: max " % maximum % u" bytes, estimated " % actual;
    case Case::nestedObjectInList:
        return u"Nested object in list at '" % m_path % u"': Mixpanel list of objects cannot contain nested objects";
    }
    return {};
}

// Changes a copy and leaves this error as it was: "$.address[0]" with the key "home" becomes
// "home.address[0]".
PropertyValue::ValidationError PropertyValue::ValidationError::forProperty(const QString& key) const
{
    ValidationError error = *this;
    error.m_path.replace(QLatin1Char('$'), key);
    return error;
}

void PropertyValue::check(const QString& path, int depth, ValidationResult& result) const
{
    switch (kind()) {
    case Kind::String: {
        // The limit counts UTF-8 bytes, not characters: a precomposed "é" is one QChar but two
        // bytes. A text of exactly the limit passes.
        const qint64 bytes = asString()->toUtf8().size();
        if (bytes > Limits::maxStringBytes) {
            result.errors.push_back(ValidationError::stringTooLong(path, Limits::maxStringBytes, bytes));
        }
        return;
    }
    case Kind::Dictionary: {
        const Dictionary& members = *asDictionary();
        if (depth > Limits::maxNestingDepth) {
            result.errors.push_back(ValidationError::nestingTooDeep(path, Limits::maxNestingDepth, depth));
            // Going no deeper keeps a branch that nests too far at one error instead of one for
            // each further level.
            return;
        }
        if (members.size() > Limits::maxKeysPerObject) {
            result.errors.push_back(
                ValidationError::tooManyKeys(path, Limits::maxKeysPerObject, static_cast<qint64>(members.size())));
        }
        // Too many keys does not end the check, so the members' own errors follow it. Members of a
        // map at depth 1 are checked at depth 2.
        for (const auto& [key, member] : members) {
            member.check(path % QLatin1Char('.') % key, depth + 1, result);
        }
        return;
    }
    case Kind::Array: {
        const Array& elements = *asArray();
        if (holdsObject(elements)) {
            checkListOfObjects(path, depth, result);
            return;
        }
        // A list adds no level, since nesting counts maps: the elements keep the depth of the list
        // they are in.
        for (std::size_t index = 0; index < elements.size(); ++index) {
            elements[index].check(elementPath(path, index), depth, result);
        }
        return;
    }
    case Kind::Int:
    case Kind::Double:
    case Kind::Bool:
    case Kind::Date:
        return;
    }
}

// The analytics backend flattens a list of objects into columns, so their members must be flat themselves; elements
// that are not objects are left unchecked there.
void PropertyValue::checkListOfObjects(const QString& path, int depth, ValidationResult& result) const
{
    const Array& elements = *asArray();
    // A long list is a warning, not an error, and only a list that holds an object gets this far;
    // a long list of plain values is not reported.
    if (elements.size() > Limits::recommendedMaxListSize) {
        result.warnings.append(u"List at '" % path % u"' has " % QString::number(elements.size()) %
                               u" items, recommended max is " % QString::number(Limits::recommendedMaxListSize));
    }
    for (std::size_t index = 0; index < elements.size(); ++index) {
        const Dictionary* object = elements[index].asDictionary();
        if (object == nullptr) {
            continue;
        }
        for (const auto& [key, member] : *object) {
            const QString memberPath = elementPath(path, index) % QLatin1Char('.') % key;
            const Array* list = member.asArray();
            // [{"a": {"b": 1}}] gives an error at "$[0].a", and so does [{"a": [{}]}]. The
            // contents of such a member are not checked further.
            if (member.kind() == Kind::Dictionary || (list != nullptr && holdsObject(*list))) {
                result.errors.push_back(ValidationError::nestedObjectInList(memberPath));
            } else {
                // What arrives here is a plain value or a list without direct objects, such as
                // [{"a": [1, 2]}]. The extra level stands for the object around the member.
                member.check(memberPath, depth + 1, result);
            }
        }
    }
}

PropertyValue::ValidationResult PropertyValue::validateForMixpanel() const
{
    ValidationResult result;
    // A map that is the checked value itself is level 1, so its nested maps begin at level 2.
    check(QStringLiteral("$"), 1, result);
    return result;
}

PropertyValue::ValidationResult PropertyValue::validateForMixpanel(const Dictionary& properties)
{
    ValidationResult result;
    if (properties.size() > Limits::maxKeysPerObject) {
        result.errors.push_back(ValidationError::tooManyKeys(QStringLiteral("$"), Limits::maxKeysPerObject,
                                                             static_cast<qint64>(properties.size())));
    }
    Json written = Json::object();
    for (const auto& [key, value] : properties) {
        // Each value starts again at depth 1, so the property map around it does not count as a
        // level.
        const ValidationResult own = value.validateForMixpanel();
        for (const ValidationError& error : own.errors) {
            result.errors.push_back(error.forProperty(key));
        }
        // The loop takes copies because replace edits in place. The quote in the pattern ties the
        // match to the start of the quoted path: "List at '$.rows'" with the key "table" becomes
        // "List at 'table.rows'".
        for (QString warning : own.warnings) {
            result.warnings.append(warning.replace(QStringLiteral("'$"), QLatin1Char('\'') + key));
        }
        written[JsonCoding::toStdString(key)] = value.toMixpanelJSON();
    }
    // The writer replaces what is not UTF-8 instead of failing, so there is always a size to compare.
    const auto bytes = static_cast<qint64>(JsonCoding::dumpString(written).size());
    // The bytes include keys, quotes and punctuation, so properties that each pass alone can still
    // be too large together.
    if (bytes > Limits::maxEventPropertyBytes) {
        result.errors.push_back(ValidationError::propertySizeTooLarge(Limits::maxEventPropertyBytes, bytes));
    }
    return result;
}
