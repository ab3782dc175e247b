/*
 * Walks a property value, or each value of a property map, and collects limit violations in a
 * result that is passed down by reference. The two private methods call each other: check handles
 * a value by its kind and passes lists with objects to checkListOfObjects, which sends the
 * permitted members back to check. Path and depth travel as arguments, so the class keeps no state
 * between calls. For a property map, validate also rewrites the paths to begin with the property's
 * key and compares the size of the joint JSON with the limit.
 */
#include "telemetry/core/PropertyValueValidator.h"

#include <QStringBuilder>

#include <algorithm>

namespace {

using Limits = PropertyValue::MixpanelLimits;
using ValidationError = PropertyValue::ValidationError;
using Kind = PropertyValue::Kind;

QString elementPath(const QString& path, std::size_t index)
{
    return path % QLatin1Char('[') % QString::number(index) % QLatin1Char(']');
}

// Does not search nested lists; check tests those when it descends into them.
bool holdsObject(const PropertyValue::Array& elements)
{
    return std::any_of(elements.begin(), elements.end(),
                       [](const PropertyValue& element) { return element.kind() == Kind::Dictionary; });
}

} // namespace

void PropertyValueValidator::check(const PropertyValue& value, const QString& path, int depth,
                                   PropertyValue::ValidationResult& result)
{
    switch (value.kind()) {
    case Kind::String: {
        // Converted only to count the bytes, as the length of a QString counts UTF-16 units
        // instead.
        const qint64 bytes = value.asString()->toUtf8().size();
        if (bytes > Limits::maxStringBytes) {
            result.errors.push_back(ValidationError::stringTooLong(path, Limits::maxStringBytes, bytes));
        }
        return;
    }
    case Kind::Dictionary: {
        const PropertyValue::Dictionary& members = *value.asDictionary();
        // With a limit of n levels, a map at depth n is still accepted and one at n + 1 is
        // reported, with n + 1 as the actual depth. Its members are then skipped.
        if (depth > Limits::maxNestingDepth) {
            result.errors.push_back(ValidationError::nestingTooDeep(path, Limits::maxNestingDepth, depth));
            return;
        }
        if (members.size() > Limits::maxKeysPerObject) {
            result.errors.push_back(
                ValidationError::tooManyKeys(path, Limits::maxKeysPerObject, static_cast<qint64>(members.size())));
        }
        for (const auto& [key, member] : members) {
            check(member, path % QLatin1Char('.') % key, depth + 1, result);
        }
        return;
    }
    case Kind::Array: {
        const PropertyValue::Array& elements = *value.asArray();
        if (holdsObject(elements)) {
            checkListOfObjects(elements, path, depth, result);
            return;
        }
        for (std::size_t index = 0; index < elements.size(); ++index) {
            // The depth is passed on unchanged: only a map around a value makes it deeper, not a
            // list.
            check(elements[index], elementPath(path, index), depth, result);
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
void PropertyValueValidator::checkListOfObjects(const PropertyValue::Array& elements, const QString& path, int depth,
                                                PropertyValue::ValidationResult& result)
{
    // Exceeding this size leaves the errors untouched; it adds a warning, and the elements are
    // still checked.
    if (elements.size() > Limits::recommendedMaxListSize) {
        result.warnings.append(u"List at '" % path % u"' has " % QString::number(elements.size()) %
                               u" items, recommended max is " % QString::number(Limits::recommendedMaxListSize));
    }
    for (std::size_t index = 0; index < elements.size(); ++index) {
        const PropertyValue::Dictionary* object = elements[index].asDictionary();
        if (object == nullptr) {
            continue;
        }
        for (const auto& [key, member] : *object) {
            const QString memberPath = elementPath(path, index) % QLatin1Char('.') % key;
            const PropertyValue::Array* list = member.asArray();
            // Members must be flat, so a map is refused at any depth here, and so is a list that
            // directly holds one: [{"a": 1, "b": {}}] gives one error, at "$[0].b".
            if (member.kind() == Kind::Dictionary || (list != nullptr && holdsObject(*list))) {
                result.errors.push_back(ValidationError::nestedObjectInList(memberPath));
            } else {
                check(member, memberPath, depth + 1, result);
            }
        }
    }
}

PropertyValue::ValidationResult PropertyValueValidator::validate(const PropertyValue& value)
{
    PropertyValue::ValidationResult result;
    // Depth counts from 1, so a map passed in directly already uses one level.
    check(value, QStringLiteral("$"), 1, result);
    return result;
}

PropertyValue::ValidationResult PropertyValueValidator::validate(const PropertyMap& properties)
{
    PropertyValue::ValidationResult result;
    if (properties.size() > Limits::maxKeysPerObject) {
        // This error keeps the path "$", which here means the property map itself and not one of
        // its values.
        result.errors.push_back(ValidationError::tooManyKeys(QStringLiteral("$"), Limits::maxKeysPerObject,
                                                             static_cast<qint64>(properties.size())));
    }
    Json written = Json::object();
    for (const auto& [key, value] : properties) {
        const PropertyValue::ValidationResult own = validate(value);
        for (const ValidationError& error : own.errors) {
            // Errors come out of validate(value) with paths from "$"; without the key, errors of
            // two properties could not be told apart.
            result.errors.push_back(error.forProperty(key));
        }
        for (QString warning : own.warnings) {
            result.warnings.append(warning.replace(QStringLiteral("'$"), QLatin1Char('\'') + key));
        }
        // Uses the wire form so that the size measured is that of the dates and decimals as the
        // analytics JSON writes them.
        written[JsonCoding::toStdString(key)] = value.toMixpanelJSON();
    }
    // The writer replaces what is not UTF-8 instead of failing, so there is always a size to compare.
    const auto bytes = static_cast<qint64>(JsonCoding::dumpString(written).size());
    // Compared once after the loop, because the limit applies to the sum of all properties and not
    // to a single one.
    if (bytes > Limits::maxEventPropertyBytes) {
        result.errors.push_back(ValidationError::propertySizeTooLarge(Limits::maxEventPropertyBytes, bytes));
    }
    return result;
}
