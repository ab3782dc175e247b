#pragma once

#include "foundation/config/DefaultsKeys.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

// Typed access to the standard user defaults (UserDefaults::standard()) by key of the table. Main thread only, as
// the store is.
class Preferences final {
public:
    Preferences() = delete;

    static QVariant value(DefaultsKey key);
    static bool boolValue(DefaultsKey key);
    static qint64 integerValue(DefaultsKey key);
    static double doubleValue(DefaultsKey key);
    // The text, or nothing when the key has no value.
    static std::optional<QString> stringValue(DefaultsKey key);
    // The stored value when it is a point in time, else nothing.
    static std::optional<QDateTime> dateValue(DefaultsKey key);

    // Stores the value; an invalid QVariant removes the user's value, so the registered default shows again.
    static void setValue(DefaultsKey key, const QVariant& value);

    // Forgets "hideDeleteColorAlert" and then "hideDeleteSceneAlert", so that both confirmations ask again.
    static void resetHiddenWarnings();
};
