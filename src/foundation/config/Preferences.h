#pragma once

#include "foundation/config/DefaultsKeys.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

class UserDefaults;

// Typed access to a user-defaults store by key of the table: every read of a key of the table goes through here, in
// the type the table gives the key. A small value that refers to its store, which outlives it; whoever reads
// preferences is handed one by whoever made the store. Main thread only, as the store is.
class Preferences final {
public:
    explicit Preferences(UserDefaults& store) : m_store(&store) {}

    // For the few keys outside the table (a key per serial number).
    UserDefaults& store() const { return *m_store; }

    QVariant value(DefaultsKey key) const;
    bool boolValue(DefaultsKey key) const;
    qint64 integerValue(DefaultsKey key) const;
    double doubleValue(DefaultsKey key) const;
    // A number of seconds (missing: 0), for the keys the table types as numbers.
    std::chrono::duration<double> seconds(DefaultsKey key) const;
    // The entry under the name of a dictionary key, checked with the key's rule in the table: an entry that is not a
    // number (a text that happens to read as one is a broken entry), is missing or lies outside the rule's range
    // reads as the rule's fallback. The key must have a rule.
    double checkedNumber(DefaultsKey key, const QString& entryName) const;
    QVariantMap dictionary(DefaultsKey key) const;
    // The list, or nothing when the key has no value at all.
    std::optional<QStringList> stringList(DefaultsKey key) const;
    // The text, or nothing when the key has no value.
    std::optional<QString> stringValue(DefaultsKey key) const;
    // The stored value when it is a point in time, else nothing.
    std::optional<QDateTime> dateValue(DefaultsKey key) const;

    // Stores the value; an invalid QVariant removes the user's value, so the registered default shows again.
    void setValue(DefaultsKey key, const QVariant& value) const;

    // Calls the handler after every change of the key's effective value, while the context lives.
    QMetaObject::Connection observe(DefaultsKey key, const QObject* context, std::function<void()> handler) const;

    // Forgets "hideDeleteColorAlert" and then "hideDeleteSceneAlert", so that both confirmations ask again.
    void resetHiddenWarnings() const;

private:
    UserDefaults* m_store;
};
