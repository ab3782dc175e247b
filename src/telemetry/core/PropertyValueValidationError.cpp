/*
 * Builds, words and re-roots the errors that validation reports. A factory per case fills in the
 * path and the two numbers that the case needs, description() picks the sentence by case, and
 * forProperty turns a path relative to one value into a path that names the property.
 */
#include "telemetry/core/PropertyValue.h"

#include <QStringBuilder>

// The meaning of the two numbers depends on the case: levels, keys or bytes.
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

// Takes no path because the error concerns all properties at once; description() prints none for
// it.
PropertyValue::ValidationError PropertyValue::ValidationError::propertySizeTooLarge(qint64 maxBytes,
                                                                                    qint64 estimatedBytes)
{
    return {Case::propertySizeTooLarge, QString(), maxBytes, estimatedBytes};
}

// The zeros are placeholders: the rule forbids a shape, not an amount.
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
    // Reached only if m_case matches none of the cases above.
    return {};
}

// The path of the returned copy starts at the property: "$.tags[3]" with the key "post" reads
// "post.tags[3]". An empty path stays empty.
PropertyValue::ValidationError PropertyValue::ValidationError::forProperty(const QString& key) const
{
    ValidationError error = *this;
    error.m_path.replace(QLatin1Char('$'), key);
    return error;
}
