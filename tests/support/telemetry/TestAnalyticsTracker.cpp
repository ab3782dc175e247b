/*
 * Keeps analytics calls in memory so a test can inspect them, export them or check them against a
 * file. One mutex guards the mutable state, and the getters return copies taken under it. Export
 * and comparison share the date walk: exporting turns dates from seconds since 2001 into text, and
 * reading an expected file turns them back before the values are decoded. Neither the running flag
 * nor the switched-off flag gates recording, so events that arrive after stop or switchOff are
 * still captured.
 */
#include "tests/support/telemetry/TestAnalyticsTracker.h"

#include "foundation/json/JsonCoding.h"
#include "telemetry/core/Trackable.h"

#include <QDateTime>
#include <QFile>
#include <QObject>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// Seconds from 1970 to 2001-01-01T00:00:00Z, the origin of the coded form's dates.
constexpr double referenceDateOffset = 978307200.0;

std::optional<std::string> isoText(double secondsSince1970)
{
    // QDateTime's range is far wider; this keeps the cast below defined.
    if (!std::isfinite(secondsSince1970) || std::abs(secondsSince1970) > 1e15) {
        return std::nullopt;
    }
    // Rounding down, not towards zero, keeps times before 1970 in the right second: -0.5 becomes
    // -1, which is 1969-12-31T23:59:59Z.
    const auto whole = static_cast<qint64>(std::floor(secondsSince1970));
    return JsonCoding::toStdString(QDateTime::fromSecsSinceEpoch(whole, Qt::UTC).toString(Qt::ISODate));
}

// The pattern fixes the shape, so fractions and offsets such as +02:00 are refused. The validity
// check then catches impossible dates that fit the shape, such as month 13.
std::optional<qint64> isoSeconds(const std::string& text)
{
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z$"));
    const QString qtext = JsonCoding::toQString(text);
    if (!form.match(qtext).hasMatch()) {
        return std::nullopt;
    }
    const QDateTime time = QDateTime::fromString(qtext, Qt::ISODate);
    if (!time.isValid()) {
        return std::nullopt;
    }
    return time.toSecsSinceEpoch();
}

// The coded form stores a date as seconds since 2001; the exported file shows it as a date-time. Both walks below
// convert every "date" entry of a coded value between the two, down through lists and maps.
template <typename Convert> bool convertDates(Json& coded, int depth, Convert convert)
{
    // Two outcomes share this exit: a value nested beyond the limit fails, while one lacking a
    // type or a value holds nothing to convert and succeeds unchanged.
    if (depth > JsonCoding::maximumNestingDepth || !coded.is_object() || !coded.contains("type") ||
        !coded.contains("value")) {
        return depth <= JsonCoding::maximumNestingDepth;
    }
    Json& value = coded["value"];
    const Json& type = coded["type"];
    if (type == "date") {
        return convert(value);
    }
    if ((type == "array" && value.is_array()) || (type == "dictionary" && value.is_object())) {
        // Iterating a JSON object yields its member values, so one loop serves both lists and
        // maps.
        for (Json& element : value) {
            if (!convertDates(element, depth + 1, convert)) {
                // Dates converted before the failure stay converted, so callers pass a copy that
                // they drop on failure.
                return false;
            }
        }
    }
    return true;
}

// A stored 0 means 2001-01-01T00:00:00Z. The value is replaced only on success; a non-number or a
// time outside isoText's range leaves it untouched.
bool toIsoDate(Json& value)
{
    const std::optional<std::string> text =
        value.is_number() ? isoText(value.get<double>() + referenceDateOffset) : std::nullopt;
    if (!text) {
        return false;
    }
    value = *text;
    return true;
}

bool fromIsoDate(Json& value)
{
    const std::optional<qint64> seconds = value.is_string() ? isoSeconds(value.get<std::string>()) : std::nullopt;
    if (!seconds) {
        return false;
    }
    // For 2001-01-02T00:00:00Z this is 978393600 - 978307200 = 86400. A fraction of a second
    // dropped on export does not come back.
    value = double(*seconds) - referenceDateOffset;
    return true;
}

std::optional<PropertyMap> readProperties(const Json& object, QString& error)
{
    PropertyMap properties;
    for (const auto& [key, member] : object.items()) {
        // The walk rewrites dates in place, and the document is const, so it works on a copy. It
        // must run before decoding, which expects dates as numbers.
        Json coded = member;
        if (!convertDates(coded, 0, fromIsoDate)) {
            error =
                QStringLiteral("the date of property \"%1\" is not a UTC date-time").arg(JsonCoding::toQString(key));
            return std::nullopt;
        }
        std::optional<PropertyValue> value = PropertyValue::decoded(coded, &error);
        if (!value) {
            return std::nullopt;
        }
        properties.emplace(JsonCoding::toQString(key), std::move(*value));
    }
    return properties;
}

// Returns name and properties in file order. The first bad event ends the reading, with the reason
// in error. The timestamp has to be well formed but is not returned, since the comparison does not
// use it.
std::optional<QList<std::pair<QString, PropertyMap>>> readEvents(const Json& document, QString& error)
{
    if (!document.is_array()) {
        error = QStringLiteral("the expected events are not a JSON array");
        return std::nullopt;
    }
    QList<std::pair<QString, PropertyMap>> events;
    for (const Json& event : document) {
        const Json* name = event.is_object() ? JsonCoding::member(event, "eventName") : nullptr;
        const Json* properties = event.is_object() ? JsonCoding::member(event, "properties") : nullptr;
        const Json* timestamp = event.is_object() ? JsonCoding::member(event, "timestamp") : nullptr;
        if (name == nullptr || !name->is_string() || properties == nullptr || !properties->is_object() ||
            timestamp == nullptr || !timestamp->is_string() || !isoSeconds(timestamp->get<std::string>())) {
            // The number of events read so far is the zero-based index of the failing one: if the
            // third is bad, the message says event 2.
            error = QStringLiteral("event %1 lacks a name, properties or a UTC date-time").arg(events.size());
            return std::nullopt;
        }
        std::optional<PropertyMap> read = readProperties(*properties, error);
        if (!read) {
            return std::nullopt;
        }
        events.append({JsonCoding::toQString(name->get<std::string>()), std::move(*read)});
    }
    return events;
}

} // namespace

TestAnalyticsTracker::TestAnalyticsTracker(std::function<Clock::time_point()> now) : m_now(std::move(now)) {}

bool TestAnalyticsTracker::isRunning() const
{
    QMutexLocker locker(&m_mutex);
    return m_isRunning;
}

void TestAnalyticsTracker::trackAsync(std::shared_ptr<const Trackable> event)
{
    if (!event) {
        return;
    }
    // The event's methods and the clock run before the lock is taken, so they may call this
    // tracker without deadlocking on the non-recursive mutex. Super properties are not merged in;
    // only the event's own are kept.
    CapturedEvent captured{event->eventName(), event->properties(), m_now()};
    QMutexLocker locker(&m_mutex);
    m_capturedEvents.append(std::move(captured));
}

void TestAnalyticsTracker::registerSuperProperties(const PropertyMap& properties)
{
    QMutexLocker locker(&m_mutex);
    for (const auto& [key, value] : properties) {
        m_superProperties.insert_or_assign(key, value);
    }
}

void TestAnalyticsTracker::unregisterSuperProperty(const QString& key)
{
    QMutexLocker locker(&m_mutex);
    m_superProperties.erase(key);
}

void TestAnalyticsTracker::clearSuperProperties()
{
    QMutexLocker locker(&m_mutex);
    m_superProperties.clear();
}

void TestAnalyticsTracker::incrementSessionAttribute(const QString& key, qint64 amount)
{
    QMutexLocker locker(&m_mutex);
    const auto found = m_sessionAttributes.find(key);
    // A key that is absent, or whose value asInt does not give as an integer, has no current
    // value, so the sum starts at amount and replaces whatever was there.
    std::optional<qint64> current = found != m_sessionAttributes.end() ? found->second.asInt() : std::nullopt;
    qint64 sum = amount;
    if (current && __builtin_add_overflow(*current, amount, &sum)) {
        // Addition overflows only when both numbers have the same sign, so the sign of amount
        // tells which end was passed. The maximum plus 1 stays the maximum.
        sum = amount > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    m_sessionAttributes.insert_or_assign(key, PropertyValue(sum));
}

void TestAnalyticsTracker::setSessionAttribute(const QString& key, const PropertyValue& value)
{
    QMutexLocker locker(&m_mutex);
    m_sessionAttributes.insert_or_assign(key, value);
}

void TestAnalyticsTracker::flush()
{
    QMutexLocker locker(&m_mutex);
    if (m_flushCallCount < std::numeric_limits<qint64>::max()) {
        ++m_flushCallCount;
    }
}

// Nothing is held back until readiness, as events are recorded from construction on.
void TestAnalyticsTracker::markReady() {}

void TestAnalyticsTracker::identify(const QString& userId, const QString& anonId)
{
    QMutexLocker locker(&m_mutex);
    m_identifyCalls.append({userId, anonId});
}

void TestAnalyticsTracker::stop(QObject* context, std::function<void()> done)
{
    setRunning(false);
    // The callback is queued, so it does not run inside this call, and the context's thread needs
    // a running event loop. Without a context it is dropped uncalled.
    if (context != nullptr) {
        QMetaObject::invokeMethod(context, std::move(done), Qt::QueuedConnection);
    }
}

void TestAnalyticsTracker::switchOff(QObject* context, std::function<void()> done)
{
    {
        // This lock must be released before stop, because setRunning takes the same mutex and
        // would otherwise deadlock.
        QMutexLocker locker(&m_mutex);
        m_switchedOff = true;
        m_capturedEvents.clear();
    }
    stop(context, std::move(done));
}

bool TestAnalyticsTracker::wasSwitchedOff() const
{
    QMutexLocker locker(&m_mutex);
    return m_switchedOff;
}

void TestAnalyticsTracker::setRunning(bool running)
{
    QMutexLocker locker(&m_mutex);
    m_isRunning = running;
}

// These values repeat the member initializers in the header. A new field has to be added here too,
// or state leaks from one test into the next.
void TestAnalyticsTracker::resetMockState()
{
    QMutexLocker locker(&m_mutex);
    m_capturedEvents.clear();
    m_superProperties.clear();
    m_sessionAttributes.clear();
    m_flushCallCount = 0;
    m_identifyCalls.clear();
    m_isRunning = true;
    m_switchedOff = false;
}

QList<TestAnalyticsTracker::CapturedEvent> TestAnalyticsTracker::capturedEvents() const
{
    QMutexLocker locker(&m_mutex);
    return m_capturedEvents;
}

QList<TestAnalyticsTracker::CapturedEvent> TestAnalyticsTracker::events(const QString& eventName) const
{
    QList<CapturedEvent> matching;
    // The loop walks a snapshot, so the mutex is not held while names are compared.
    for (const CapturedEvent& event : capturedEvents()) {
        if (event.eventName == eventName) {
            matching.append(event);
        }
    }
    return matching;
}

std::optional<TestAnalyticsTracker::CapturedEvent> TestAnalyticsTracker::lastEvent() const
{
    QMutexLocker locker(&m_mutex);
    if (m_capturedEvents.isEmpty()) {
        return std::nullopt;
    }
    return m_capturedEvents.last();
}

PropertyMap TestAnalyticsTracker::superProperties() const
{
    QMutexLocker locker(&m_mutex);
    return m_superProperties;
}

PropertyMap TestAnalyticsTracker::sessionAttributes() const
{
    QMutexLocker locker(&m_mutex);
    return m_sessionAttributes;
}

qint64 TestAnalyticsTracker::flushCallCount() const
{
    QMutexLocker locker(&m_mutex);
    return m_flushCallCount;
}

QList<TestAnalyticsTracker::IdentifyCall> TestAnalyticsTracker::identifyCalls() const
{
    QMutexLocker locker(&m_mutex);
    return m_identifyCalls;
}

// The first date that cannot be converted abandons the whole export, and the returned text names
// the property and its event.
std::variant<QByteArray, QString> TestAnalyticsTracker::exportToJSON() const
{
    Json document = Json::array();
    for (const CapturedEvent& event : capturedEvents()) {
        Json properties = Json::object();
        for (const auto& [key, value] : event.properties) {
            Json coded = value.encoded();
            if (!convertDates(coded, 0, toIsoDate)) {
                return QStringLiteral("the date of property \"%1\" of \"%2\" cannot be written")
                    .arg(key, event.eventName);
            }
            properties[JsonCoding::toStdString(key)] = std::move(coded);
        }
        // The clock already counts from 1970, so the 2001 offset used for property dates does not
        // apply here.
        const double seconds = std::chrono::duration<double>(event.timestamp.time_since_epoch()).count();
        document.push_back({{"eventName", JsonCoding::toStdString(event.eventName)},
                            {"properties", std::move(properties)},
                            {"timestamp", isoText(seconds).value_or(std::string())}});
    }
    return QByteArray::fromStdString(document.dump(2, ' ', false, Json::error_handler_t::replace));
}

// A plain false means the file was read but differs; text means that it could not be opened,
// parsed or decoded.
std::variant<bool, QString> TestAnalyticsTracker::compareToExpected(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
    }
    QString error;
    const std::optional<Json> document = JsonCoding::parse(file.readAll(), &error);
    if (!document) {
        return error;
    }
    const auto expected = readEvents(*document, error);
    if (!expected) {
        return error;
    }
    // One snapshot serves both the size check and the loop, so events recorded meanwhile cannot
    // make the indexes disagree. Order matters: A, B against B, A is false.
    const QList<CapturedEvent> recorded = capturedEvents();
    if (expected->size() != recorded.size()) {
        return false;
    }
    for (qsizetype i = 0; i < recorded.size(); ++i) {
        if (recorded[i].eventName != (*expected)[i].first || recorded[i].properties != (*expected)[i].second) {
            return false;
        }
    }
    return true;
}
