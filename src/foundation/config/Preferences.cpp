/*
 * Each accessor turns its key into the stored text through DefaultsKeys::name and passes the read
 * or write to the one store this object points to, so nothing is cached here and a read sees the
 * store's current state. Reads that must tell an absent value from an empty or zero one go through
 * value() first and test the QVariant. checkedNumber and seconds also consult the key's table
 * entry, and end the program when the key is of the wrong kind.
 */
#include "foundation/config/Preferences.h"

#include "platform/UserDefaults.h"

namespace {

// Judges the stored type, not whether the value converts: QVariant would turn the text "12" into
// 12 just as readily.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

QVariant Preferences::value(DefaultsKey key) const
{
    return m_store->value(DefaultsKeys::name(key));
}

bool Preferences::boolValue(DefaultsKey key) const
{
    return m_store->boolValue(DefaultsKeys::name(key));
}

qint64 Preferences::integerValue(DefaultsKey key) const
{
    return m_store->integerValue(DefaultsKeys::name(key));
}

double Preferences::doubleValue(DefaultsKey key) const
{
    return m_store->doubleValue(DefaultsKeys::name(key));
}

std::chrono::duration<double> Preferences::seconds(DefaultsKey key) const
{
    // Asking for seconds of a key typed otherwise is a mistake in the calling code, so it ends the
    // program instead of returning a misleading duration.
    if (DefaultsKeys::entry(key).type != DefaultsValueType::number) {
        qFatal("user-defaults key %s is not a number", qPrintable(DefaultsKeys::name(key)));
    }
    return std::chrono::duration<double>(doubleValue(key));
}

double Preferences::checkedNumber(DefaultsKey key, const QString& entryName) const
{
    const std::optional<DefaultsReaderRule>& rule = DefaultsKeys::entry(key).rule;
    if (!rule) {
        qFatal("user-defaults key %s has no reader rule", qPrintable(DefaultsKeys::name(key)));
    }
    const QVariant entry = dictionary(key).value(entryName);
    // A missing entry is an invalid QVariant, which fails the type test, and a NaN fails both
    // comparisons of the range, so both give the fallback. With limits 1 to 10 and fallback 5, a
    // stored 10 is returned as it is and 11 gives 5.
    return isNumber(entry) && rule->accepts(entry.toDouble()) ? entry.toDouble() : rule->fallback;
}

QVariantMap Preferences::dictionary(DefaultsKey key) const
{
    return m_store->dictionary(DefaultsKeys::name(key));
}

std::optional<QStringList> Preferences::stringList(DefaultsKey key) const
{
    // An empty list that was stored is still a valid value and comes back as an empty list, not as
    // nothing.
    if (!value(key).isValid()) {
        return std::nullopt;
    }
    return m_store->stringList(DefaultsKeys::name(key));
}

std::optional<QString> Preferences::stringValue(DefaultsKey key) const
{
    const QVariant stored = value(key);
    if (!stored.isValid() || !stored.canConvert<QString>()) {
        return std::nullopt;
    }
    return stored.toString();
}

std::optional<QDateTime> Preferences::dateValue(DefaultsKey key) const
{
    const QVariant stored = value(key);
    // Compares the exact type, so a text that merely reads as a date gives nothing.
    if (stored.typeId() != QMetaType::QDateTime) {
        return std::nullopt;
    }
    return stored.toDateTime();
}

void Preferences::setValue(DefaultsKey key, const QVariant& value) const
{
    if (!value.isValid()) {
        m_store->removeValue(DefaultsKeys::name(key));
        return;
    }
    m_store->setValue(DefaultsKeys::name(key), value);
}

QMetaObject::Connection Preferences::observe(DefaultsKey key, const QObject* context,
                                             std::function<void()> handler) const
{
    // The store has one signal for all keys, so the lambda filters by name, which it captures
    // once. Passing the context as receiver makes Qt drop the connection when that object is
    // destroyed.
    return QObject::connect(m_store, &UserDefaults::valueChanged, context,
                            [name = DefaultsKeys::name(key), handler = std::move(handler)](const QString& changed) {
                                if (changed == name) {
                                    handler();
                                }
                            });
}

void Preferences::resetHiddenWarnings() const
{
    m_store->removeValue(DefaultsKeys::name(DefaultsKey::hideDeleteColorAlert));
    m_store->removeValue(DefaultsKeys::name(DefaultsKey::hideDeleteSceneAlert));
}
