#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <chrono>
#include <memory>
#include <optional>

class Clock;
class Timer;

// The user's preferences: values the user (or the program) set, over the registered defaults that ship with the
// program. Main thread only (a QSettings object is not safe to share between threads, and it syncs itself from the
// event loop of its thread); a call from elsewhere ends the program. Values persist in a QSettings file; the registered
// defaults live in memory and are registered at launch.
//
// A change reaches the file within saveDelay, together with every other change made meanwhile, and at the latest
// when the store is destroyed or synced: QSettings alone rewrites the whole file (with its lock and a flush to disk)
// after every turn of the event loop that changed something, which lights that each store a name or a place in a
// list as they come, many a second, turn into most of the program's work.
class UserDefaults final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UserDefaults)

public:
    static constexpr std::chrono::milliseconds saveDelay{1000};

    // A store over the given settings file (created when first written). A save lock that a process ending in the
    // middle of a save left beside the file is cleared first. The save delay runs on the clock given.
    UserDefaults(const QString& settingsFilePath, Clock& clock, QObject* parent = nullptr);
    ~UserDefaults() override;

    // Adds to the registered defaults (the layer under the user's values); a key registered again takes the new
    // default. Several parts of the program register their own keys.
    void registerDefaults(const QVariantMap& defaults);
    QVariantMap registeredDefaults() const;

    // The user's value, else the registered default, else an invalid QVariant. The settings file keeps numbers,
    // Booleans and one-element string lists as text; where a default is registered, a stored value is read back in
    // the default's type, so a value reads the same before and after the program restarts.
    QVariant value(const QString& key) const;
    bool contains(const QString& key) const;

    // Typed reads with the platform's conversions: a missing or unconvertible value reads as 0, false, an empty
    // text, list or map. Floating-point values read as integers by truncation; texts read as Booleans are true for
    // "true", "yes" (any case) and non-zero numbers; a single text reads as a one-element list.
    double doubleValue(const QString& key) const;
    qint64 integerValue(const QString& key) const;
    bool boolValue(const QString& key) const;
    QString stringValue(const QString& key) const;
    QStringList stringList(const QString& key) const;
    QVariantMap dictionary(const QString& key) const;

    // Setting an invalid QVariant removes the user's value.
    void setValue(const QString& key, const QVariant& value);
    void removeValue(const QString& key);

    // Writes pending changes to disk.
    void sync();

protected:
    // Holds back the settings object's own save, which it asks for with an event after each change.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // Emitted after the effective value of a key may have changed through setValue() or removeValue().
    void valueChanged(const QString& key);

private:
    std::unique_ptr<QSettings> m_settings;
    QVariantMap m_registered;
    std::unique_ptr<Timer> m_saveTimer;
};
