#include "platform/UserDefaults.h"

#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/Timer.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cmath>
#include <limits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

// The settings file keeps numbers and Booleans as text, a one-element string list as a single text and an empty
// list as nothing, so every read converts from those forms too.

bool isText(const QVariant& value)
{
    return value.typeId() == QMetaType::QString;
}

std::optional<double> numberFrom(const QVariant& value)
{
    bool ok = false;
    if (!isText(value)) {
        const double result = value.toDouble(&ok);
        return ok ? std::optional(result) : std::nullopt;
    }
    // The file's form of a Boolean reads as the number it was before it was written.
    const QString text = value.toString().trimmed();
    if (text == QStringLiteral("true") || text == QStringLiteral("false")) {
        return text == QStringLiteral("true") ? 1.0 : 0.0;
    }
    const double result = text.toDouble(&ok);
    return ok ? std::optional(result) : std::nullopt;
}

// Floating-point values read as integers by truncation, as the platform's integer getter does; out-of-range values
// saturate instead of overflowing.
qint64 truncated(double value)
{
    constexpr double bound = 9223372036854775808.0; // 2^63
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= bound) {
        return std::numeric_limits<qint64>::max();
    }
    if (value < -bound) {
        return std::numeric_limits<qint64>::min();
    }
    return static_cast<qint64>(value);
}

std::optional<qint64> integerFrom(const QVariant& value)
{
    bool ok = false;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        break;
    case QMetaType::QString: {
        const qint64 result = value.toString().trimmed().toLongLong(&ok);
        if (ok) {
            return result;
        }
        break;
    }
    default: {
        // QVariant rounds floating-point values, which is why they never take this path.
        const qint64 result = value.toLongLong(&ok);
        if (ok) {
            return result;
        }
    }
    }
    const std::optional<double> number = numberFrom(value);
    return number ? std::optional(truncated(*number)) : std::nullopt;
}

std::optional<bool> boolFrom(const QVariant& value)
{
    if (!isText(value)) {
        const std::optional<double> number = numberFrom(value);
        return number ? std::optional(*number != 0.0) : std::nullopt;
    }
    const QString text = value.toString().trimmed().toLower();
    if (text == QStringLiteral("true") || text == QStringLiteral("yes")) {
        return true;
    }
    const std::optional<double> number = numberFrom(value);
    return number && *number != 0.0;
}

QStringList stringListFrom(const QVariant& value)
{
    if (!value.isValid()) {
        return {};
    }
    if (isText(value)) {
        return {value.toString()};
    }
    return value.toStringList();
}

// A converted value in the registered type, or the stored value where it does not convert.
template <typename T>
QVariant convertedOrStored(const std::optional<T>& converted, QMetaType type, const QVariant& stored)
{
    if (!converted) {
        return stored;
    }
    QVariant result(*converted);
    result.convert(type);
    return result;
}

// A stored value in the registered default's type, where it converts; otherwise unchanged.
QVariant inTypeOf(const QVariant& registered, const QVariant& stored)
{
    const QMetaType type = registered.metaType();
    switch (type.id()) {
    case QMetaType::Bool:
        return convertedOrStored(boolFrom(stored), type, stored);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return convertedOrStored(integerFrom(stored), type, stored);
    case QMetaType::Double:
    case QMetaType::Float:
        return convertedOrStored(numberFrom(stored), type, stored);
    case QMetaType::QStringList:
        return stringListFrom(stored);
    case QMetaType::QVariantList:
        // A list that held one text was written as that text.
        if (isText(stored)) {
            return QVariantList{stored};
        }
        [[fallthrough]];
    default: {
        QVariant converted = stored;
        return converted.convert(type) ? converted : stored;
    }
    }
}

// QSettings guards every save with "<file>.lock": QLockFile makes the file, file-locks it, then writes its holder's
// name into it. An empty lock that nobody file-locks is either one a process left when it ended in between (a crash
// or a kill in the middle of a save), or one a live maker has just made and not yet file-locked. Qt calls the first
// stale only once it is 30 s old, and until then every save waits for it with the event loop stopped, the last one at
// exit too. Only the age tells the two apart: a maker file-locks its lock in the next system call, so an empty lock
// this old was left.
constexpr std::chrono::seconds abandonedLockAge{5};

std::chrono::nanoseconds sinceModified(const struct stat& file)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return std::chrono::seconds(now.tv_sec - file.st_mtim.tv_sec) +
           std::chrono::nanoseconds(now.tv_nsec - file.st_mtim.tv_nsec);
}

void clearAbandonedSaveLock(const QString& lockPath)
{
    const QByteArray path = QFile::encodeName(lockPath);
    const int lock = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (lock < 0) {
        return;
    }
    // Judged and removed under our own file lock, which every other remover (Qt's stale-lock removal, another store)
    // takes first: the path still names the lock that was judged when it is removed.
    struct stat opened {};
    struct stat named {};
    if (::fstat(lock, &opened) == 0 && opened.st_size == 0 && sinceModified(opened) >= abandonedLockAge &&
        ::flock(lock, LOCK_EX | LOCK_NB) == 0 && ::stat(path.constData(), &named) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
        ::unlink(path.constData());
    }
    ::close(lock);
}

std::unique_ptr<QSettings> openSettings(const QString& settingsFilePath)
{
    clearAbandonedSaveLock(QFileInfo(settingsFilePath).absoluteFilePath() + QStringLiteral(".lock"));
    return std::make_unique<QSettings>(settingsFilePath, QSettings::IniFormat);
}

} // namespace

UserDefaults::UserDefaults(const QString& settingsFilePath, Clock& clock, QObject* parent)
    : QObject(parent), m_settings(openSettings(settingsFilePath)),
      m_saveTimer(clock.createTimer(Timer::Mode::singleShot))
{
    connect(m_saveTimer.get(), &Timer::timeout, this, &UserDefaults::sync);
    m_settings->installEventFilter(this);
}

// The settings object saves what is pending as it goes.
UserDefaults::~UserDefaults() = default;

void UserDefaults::registerDefaults(const QVariantMap& defaults)
{
    MainThread::assertMainThread("UserDefaults::registerDefaults");
    m_registered.insert(defaults);
}

QVariantMap UserDefaults::registeredDefaults() const
{
    return m_registered;
}

QVariant UserDefaults::value(const QString& key) const
{
    MainThread::assertMainThread("UserDefaults::value");
    const auto registered = m_registered.constFind(key);
    if (!m_settings->contains(key)) {
        return registered != m_registered.cend() ? *registered : QVariant();
    }
    const QVariant stored = m_settings->value(key);
    if (registered == m_registered.cend() || !registered->isValid() || registered->metaType() == stored.metaType()) {
        return stored;
    }
    return inTypeOf(*registered, stored);
}

bool UserDefaults::contains(const QString& key) const
{
    MainThread::assertMainThread("UserDefaults::contains");
    return m_settings->contains(key) || m_registered.contains(key);
}

double UserDefaults::doubleValue(const QString& key) const
{
    return numberFrom(value(key)).value_or(0.0);
}

qint64 UserDefaults::integerValue(const QString& key) const
{
    return integerFrom(value(key)).value_or(0);
}

bool UserDefaults::boolValue(const QString& key) const
{
    return boolFrom(value(key)).value_or(false);
}

QString UserDefaults::stringValue(const QString& key) const
{
    const QVariant v = value(key);
    return v.canConvert<QString>() ? v.toString() : QString();
}

QStringList UserDefaults::stringList(const QString& key) const
{
    return stringListFrom(value(key));
}

QVariantMap UserDefaults::dictionary(const QString& key) const
{
    return value(key).toMap();
}

void UserDefaults::setValue(const QString& key, const QVariant& value)
{
    MainThread::assertMainThread("UserDefaults::setValue");
    // Storing nothing removes the user's value, so that the registered default shows through again.
    if (!value.isValid()) {
        removeValue(key);
        return;
    }
    m_settings->setValue(key, value);
    emit valueChanged(key);
}

void UserDefaults::removeValue(const QString& key)
{
    MainThread::assertMainThread("UserDefaults::removeValue");
    m_settings->remove(key);
    emit valueChanged(key);
}

void UserDefaults::sync()
{
    MainThread::assertMainThread("UserDefaults::sync");
    m_saveTimer->stop();
    m_settings->sync();
}

bool UserDefaults::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_settings.get() || event->type() != QEvent::UpdateRequest) {
        return QObject::eventFilter(watched, event);
    }
    // The settings object asks once for the changes pending since its last save; they go out with the timer.
    if (!m_saveTimer->isActive()) {
        m_saveTimer->start(saveDelay);
    }
    return true;
}
