#pragma once

#include "foundation/config/DefaultsKeys.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

// Typed access to the standard user defaults (UserDefaults::standard()) by key of the table: every read of a key of
// the table goes through here, in the type the table gives the key. Main thread only, as the store is.
class Preferences final {
public:
    Preferences() = delete;

    static QVariant value(DefaultsKey key);
    static bool boolValue(DefaultsKey key);
    static qint64 integerValue(DefaultsKey key);
    static double doubleValue(DefaultsKey key);
    // A number of seconds (missing: 0), for the keys the table types as numbers.
    static std::chrono::duration<double> seconds(DefaultsKey key);
    // The entry under the name of a dictionary key, checked with the key's rule in the table: an entry that is not a
    // number (a text that happens to read as one is a broken entry), is missing or lies outside the rule's range
    // reads as the rule's fallback. The key must have a rule.
    static double checkedNumber(DefaultsKey key, const QString& entryName);
    static QVariantMap dictionary(DefaultsKey key);
    // The list, or nothing when the key has no value at all.
    static std::optional<QStringList> stringList(DefaultsKey key);
    // The text, or nothing when the key has no value.
    static std::optional<QString> stringValue(DefaultsKey key);
    // The stored value when it is a point in time, else nothing.
    static std::optional<QDateTime> dateValue(DefaultsKey key);

    // Stores the value; an invalid QVariant removes the user's value, so the registered default shows again.
    static void setValue(DefaultsKey key, const QVariant& value);

    // Calls the handler after every change of the key's effective value, while the context lives.
    static QMetaObject::Connection observe(DefaultsKey key, const QObject* context, std::function<void()> handler);

    // Forgets "hideDeleteColorAlert" and then "hideDeleteSceneAlert", so that both confirmations ask again.
    static void resetHiddenWarnings();
};
