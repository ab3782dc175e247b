/*
 * Turns a light's settings from a JSON body into an editable QObject and back. decode() parses and
 * hands over to fromJson(), which fills a StoredValues, the remote-control part and the LED table,
 * and builds the object only if the reader kept no error. Setters then change fields, and
 * encodeRequest() runs toJson(), which leaves out parts the EncodingOptions rule out, before
 * writing bytes. The m_powerOnTemperatureBased flag decides whether the power-on colour is sent as
 * a temperature or as hue and saturation.
 */
#include "foundation/lightsettings/LightSettings.h"

#include "foundation/config/Preferences.h"
#include "foundation/json/AssignAndNotify.h"
#include "foundation/json/RecordHelpers.h"
#include "foundation/json/StrictMemberReader.h"
#include "foundation/logging/Logger.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Indicator keys that only some lights have; the encoder leaves them out for a light without them.
bool isIndicatorSupported(const QString& key, const EncodingOptions& options)
{
    if (key == QLatin1String("wifi")) {
        return options.deviceSupportsWifiLEDSetting;
    }
    if (key == QLatin1String("favourite1")) {
        return options.deviceSupportsFavourite1LEDSetting;
    }
    if (key == QLatin1String("favourite2")) {
        return options.deviceSupportsFavourite2LEDSetting;
    }
    // A key not named above is sent whatever the options say.
    return true;
}

// The battery switches travel as the integers 1 and 0, not as JSON Booleans.
int switchValue(bool on)
{
    return on ? 1 : 0;
}

// Where a number without a JSON form (NaN or infinite) sits in the body, if anywhere.
std::optional<QString> nonFiniteNumberPath(const Json& value, const QString& path)
{
    if (value.is_number_float() && !std::isfinite(value.get<double>())) {
        return path;
    }
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            const QString childPath =
                (path.isEmpty() ? QString() : path + QLatin1Char('.')) + JsonCoding::toQString(it.key());
            if (auto found = nonFiniteNumberPath(it.value(), childPath)) {
                return found;
            }
        }
    }
    if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (auto found = nonFiniteNumberPath(value[i], QStringLiteral("%1[%2]").arg(path, QString::number(i)))) {
                return found;
            }
        }
    }
    return std::nullopt;
}

// Two absent tables are equal, and an absent one differs from an empty one. The size test is
// needed because the loop only walks the left table: without it {wifi} would equal {wifi,
// favourite1}. Entries are compared by content and dereferenced without a test, which relies on
// the rule that a table holds no null entries.
bool equalTables(const std::optional<LightSettings::LEDIndicatorTable>& lhs,
                 const std::optional<LightSettings::LEDIndicatorTable>& rhs)
{
    if (!lhs || !rhs) {
        return lhs.has_value() == rhs.has_value();
    }
    return lhs->size() == rhs->size() && std::all_of(lhs->begin(), lhs->end(), [&rhs](const auto& item) {
               const auto match = rhs->find(item.first);
               return match != rhs->end() && item.second->isEqual(*match->second);
           });
}

// Stops the program on a null entry, because toJson(), copy() and equalTables() dereference
// entries without a test. An absent or empty table passes.
void requireEntries(const std::optional<LightSettings::LEDIndicatorTable>& table)
{
    if (!table) {
        return;
    }
    for (const auto& [key, entry] : *table) {
        if (entry == nullptr) {
            qFatal("LightSettings: the LED indicator table needs an entry under every key");
        }
    }
}

} // namespace

LightSettings::LightSettings(double minimumBrightness, double maximumBrightness, bool powerOnTemperatureBased,
                             QObject* parent)
    : QObject(parent), m_minimumBrightness(minimumBrightness), m_maximumBrightness(maximumBrightness),
      m_powerOnTemperatureBased(powerOnTemperatureBased)
{
}

Decoded<LightSettings> LightSettings::decode(const QByteArray& bytes, const DecodingOptions& options)
{
    return RecordHelpers::decodeBytes<LightSettings>(bytes, options);
}

Decoded<LightSettings> LightSettings::fromJson(const Json& json, const DecodingOptions& options)
{
    StrictMemberReader reader(json, StrictMemberReader::Wording::Located);
    StoredValues stored;
    // A missing member keeps the value StoredValues starts with. One of the wrong type takes that
    // value too, but it leaves an error in the reader and the whole record is dropped further
    // down.
    stored.powerOnBehavior = reader.integer<int>("powerOnBehavior").value_or(stored.powerOnBehavior);
    stored.powerOnBrightness = reader.number("powerOnBrightness").value_or(stored.powerOnBrightness);
    stored.switchOnDurationMs = reader.integer<int>("switchOnDurationMs").value_or(stored.switchOnDurationMs);
    stored.switchOffDurationMs = reader.integer<int>("switchOffDurationMs").value_or(stored.switchOffDurationMs);
    stored.colorChangeDurationMs = reader.integer<int>("colorChangeDurationMs").value_or(stored.colorChangeDurationMs);

    // A light whose temperature is to be ignored reports a temperature anyway; its power-on colour is then the hue
    // and saturation. Without both of those the record falls back to 200 mired.
    bool temperatureBased = true;
    // The temperature is read even when it is to be ignored, so one of the wrong type still fails
    // the record. Hue and saturation are looked at only when no temperature is used. With
    // ignoreTemperature set, temperature 300, hue 120 and saturation 80 give hue 120, saturation
    // 80, a stored temperature of 0 and temperatureBased false.
    const std::optional<int> temperature = reader.integer<int>("powerOnTemperature");
    if (temperature && !options.ignoreTemperature) {
        stored.powerOnTemperature = *temperature;
    } else {
        const std::optional<double> hue = reader.number("powerOnHue");
        const std::optional<double> saturation = reader.number("powerOnSaturation");
        // One of the two alone is discarded, and the record stays temperature based.
        if (hue && saturation) {
            stored.powerOnTemperature = 0;
            stored.powerOnHue = *hue;
            stored.powerOnSaturation = *saturation;
            temperatureBased = false;
        }
    }

    // Sections that are missing or not objects are skipped; what was read before them stays.
    if (std::optional<StrictMemberReader> battery = reader.section("battery")) {
        // Once a section is present, its missing members become false or 0.0 instead of keeping
        // the StoredValues start. A member of the wrong type inside it still fails the whole
        // record, as the nested readers write to the same error text.
        stored.bypassBattery = battery->integerSwitch("bypass").value_or(false);
        if (std::optional<StrictMemberReader> energySaving = battery->section("energySaving")) {
            stored.energySavingEnabled = energySaving->integerSwitch("enable").value_or(false);
            stored.energySavingMinimumBatteryLevel = energySaving->number("minimumBatteryLevel").value_or(0.0);
            stored.energySavingDisableWifi = energySaving->integerSwitch("disableWifi").value_or(false);
            if (std::optional<StrictMemberReader> adjust = energySaving->section("adjustBrightness")) {
                stored.energySavingBrightnessAdjustmentEnabled = adjust->integerSwitch("enable").value_or(false);
                stored.energySavingBrightness = adjust->number("brightness").value_or(0.0);
            }
        }
    }

    std::unique_ptr<RemoteControlSetting> remoteControl;
    if (const Json* remote = reader.member("remoteControl"); remote != nullptr && reader.ok()) {
        Decoded<RemoteControlSetting> decoded =
            RemoteControlSetting::fromJson(*remote, reader.placeOf("remoteControl"));
        if (decoded) {
            remoteControl = decoded.take();
        } else {
            reader.fail(decoded.error());
        }
    }

    std::optional<LEDIndicatorTable> ledIndicator;
    // object() is used here, not section(): a value of another type, such as [], fails the record
    // with "ledIndicator: expected an object" instead of being skipped.
    if (const Json* leds = reader.object("ledIndicator")) {
        // Created before the loop so that {} gives a present but empty table, which toJson()
        // writes back as {}.
        ledIndicator.emplace();
        const JsonPlace ledPlace = reader.placeOf("ledIndicator");
        for (auto it = leds->begin(); reader.ok() && it != leds->end(); ++it) {
            const QString key = JsonCoding::toQString(it.key());
            Decoded<LEDIndicatorSetting> entry = LEDIndicatorSetting::fromJson(it.value(), JsonPlace(ledPlace, key));
            if (entry) {
                (*ledIndicator)[key] = entry.take();
            } else {
                reader.fail(entry.error());
            }
        }
    }

    if (!reader.ok()) {
        return DecodeError{reader.error()};
    }
    // The brightness bounds come from the options, not from the body, and toJson() does not write
    // them.
    auto settings = std::make_unique<LightSettings>(options.deviceMinimumBrightness, options.deviceMaximumBrightness,
                                                    temperatureBased);
    settings->m_stored = stored;
    settings->m_remoteControl = std::move(remoteControl);
    settings->m_ledIndicator = std::move(ledIndicator);
    return settings;
}

Json LightSettings::toJson(const EncodingOptions& options) const
{
    Json json = {
        {"powerOnBehavior", m_stored.powerOnBehavior},
        {"powerOnBrightness", m_stored.powerOnBrightness},
        {"switchOnDurationMs", m_stored.switchOnDurationMs},
        {"switchOffDurationMs", m_stored.switchOffDurationMs},
        {"colorChangeDurationMs", m_stored.colorChangeDurationMs},
    };
    // The body carries one form of the power-on colour, never both. Values stored for the other
    // form stay in the object but are not sent.
    if (m_powerOnTemperatureBased) {
        json["powerOnTemperature"] = m_stored.powerOnTemperature;
    } else {
        json["powerOnHue"] = m_stored.powerOnHue;
        json["powerOnSaturation"] = m_stored.powerOnSaturation;
    }
    // The battery block is written whole, from the innermost object outwards, even if the decoded
    // body had no battery section; it then holds what StoredValues starts with or a setter has put
    // in.
    if (options.deviceHasBattery) {
        const Json adjustBrightness = {
            {"enable", switchValue(m_stored.energySavingBrightnessAdjustmentEnabled)},
            {"brightness", m_stored.energySavingBrightness},
        };
        const Json energySaving = {
            {"enable", switchValue(m_stored.energySavingEnabled)},
            {"minimumBatteryLevel", m_stored.energySavingMinimumBatteryLevel},
            {"disableWifi", switchValue(m_stored.energySavingDisableWifi)},
            {"adjustBrightness", adjustBrightness},
        };
        json["battery"] = {{"bypass", switchValue(m_stored.bypassBattery)}, {"energySaving", energySaving}};
    }
    if (options.deviceSupportsRemote && m_remoteControl) {
        json["remoteControl"] = m_remoteControl->toJson();
    }
    if (m_ledIndicator) {
        // Starting from an explicit object matters when every key is left out: a default Json is
        // null, so a table with only wifi, for a light without that LED, would be sent as null
        // instead of {}.
        Json leds = Json::object();
        for (const auto& [key, entry] : *m_ledIndicator) {
            if (isIndicatorSupported(key, options)) {
                leds[JsonCoding::toStdString(key)] = entry->toJson();
            }
        }
        json["ledIndicator"] = std::move(leds);
    }
    return json;
}

std::optional<QByteArray> LightSettings::encodeRequest(const EncodingOptions& options) const
{
    const Json json = toJson(options);
    // The finished body is tested rather than the fields, so a NaN battery level blocks the
    // request only for a light with a battery, where the path reads
    // "battery.energySaving.minimumBatteryLevel".
    if (const std::optional<QString> path = nonFiniteNumberPath(json, QString())) {
        LD_LOG(Error, General, QStringLiteral("cannot encode the non-finite number at %1 in JSON").arg(*path));
        return std::nullopt;
    }
    return JsonCoding::dump(json);
}

std::unique_ptr<LightSettings> LightSettings::copy() const
{
    // m_stored does not hold the bounds or the colour mode, so they go through the constructor.
    // The copy gets no parent and belongs to the returned pointer.
    auto copy = std::make_unique<LightSettings>(m_minimumBrightness, m_maximumBrightness, m_powerOnTemperatureBased);
    copy->m_stored = m_stored;
    copy->m_remoteControl = RecordHelpers::copyOf(m_remoteControl);
    if (m_ledIndicator) {
        // emplace() runs before the loop so that an empty table is copied as empty, not as absent.
        // Entries are copied one by one, so changing one in the copy leaves the original alone.
        LEDIndicatorTable& table = copy->m_ledIndicator.emplace();
        for (const auto& [key, entry] : *m_ledIndicator) {
            table[key] = entry->copy();
        }
    }
    return copy;
}

bool LightSettings::isEqual(const LightSettings& other) const
{
    // Neither the brightness bounds nor the colour mode flag is compared.
    return m_stored == other.m_stored && RecordHelpers::bothAbsentOrEqual(m_remoteControl, other.m_remoteControl) &&
           equalTables(m_ledIndicator, other.m_ledIndicator);
}

QList<int> LightSettings::energySavingMinimumBatteryLevels(const Preferences& preferences)
{
    // The registered defaults always hold a list of integers; anything else in it is left out rather than guessed.
    QList<int> levels;
    const QVariantList stored = preferences.value(DefaultsKey::energySavingMinimumBatteryLevels).toList();
    for (const QVariant& element : stored) {
        bool ok = false;
        const double level = element.toDouble(&ok);
        if (ok && element.typeId() != QMetaType::Bool && std::trunc(level) == level &&
            std::fabs(level) <= std::numeric_limits<int>::max()) {
            levels.append(static_cast<int>(level));
        }
    }
    return levels;
}

int LightSettings::defaultEnergySavingMinimumBatteryLevel(const Preferences& preferences)
{
    return static_cast<int>(preferences.integerValue(DefaultsKey::defaultEnergySavingMinimumBatteryLevel));
}

void LightSettings::setMinimumBrightness(double minimumBrightness)
{
    assignAndNotify(this, m_minimumBrightness, minimumBrightness, &LightSettings::minimumBrightnessChanged);
}

void LightSettings::setMaximumBrightness(double maximumBrightness)
{
    assignAndNotify(this, m_maximumBrightness, maximumBrightness, &LightSettings::maximumBrightnessChanged);
}

void LightSettings::setPowerOnBehavior(int powerOnBehavior)
{
    assignAndNotify(this, m_stored.powerOnBehavior, powerOnBehavior, &LightSettings::powerOnBehaviorChanged);
}

// Leaves the colour mode alone: the new temperature reaches toJson() only while
// m_powerOnTemperatureBased is true, just as hue and saturation need it to be false.
void LightSettings::setPowerOnTemperature(int powerOnTemperature)
{
    assignAndNotify(this, m_stored.powerOnTemperature, powerOnTemperature, &LightSettings::powerOnTemperatureChanged);
}

void LightSettings::setPowerOnHue(double powerOnHue)
{
    assignAndNotify(this, m_stored.powerOnHue, powerOnHue, &LightSettings::powerOnHueChanged);
}

void LightSettings::setPowerOnSaturation(double powerOnSaturation)
{
    assignAndNotify(this, m_stored.powerOnSaturation, powerOnSaturation, &LightSettings::powerOnSaturationChanged);
}

void LightSettings::setPowerOnBrightness(double powerOnBrightness)
{
    assignAndNotify(this, m_stored.powerOnBrightness, powerOnBrightness, &LightSettings::powerOnBrightnessChanged);
}

void LightSettings::setSwitchOnDurationMs(int switchOnDurationMs)
{
    assignAndNotify(this, m_stored.switchOnDurationMs, switchOnDurationMs, &LightSettings::switchOnDurationMsChanged);
}

void LightSettings::setSwitchOffDurationMs(int switchOffDurationMs)
{
    assignAndNotify(this, m_stored.switchOffDurationMs, switchOffDurationMs,
                    &LightSettings::switchOffDurationMsChanged);
}

void LightSettings::setColorChangeDurationMs(int colorChangeDurationMs)
{
    assignAndNotify(this, m_stored.colorChangeDurationMs, colorChangeDurationMs,
                    &LightSettings::colorChangeDurationMsChanged);
}

// This and the energy-saving setters below work for any light, but toJson() sends their values
// only when deviceHasBattery is set.
void LightSettings::setBypassBattery(bool bypassBattery)
{
    assignAndNotify(this, m_stored.bypassBattery, bypassBattery, &LightSettings::bypassBatteryChanged);
}

void LightSettings::setEnergySavingEnabled(bool energySavingEnabled)
{
    assignAndNotify(this, m_stored.energySavingEnabled, energySavingEnabled,
                    &LightSettings::energySavingEnabledChanged);
}

void LightSettings::setEnergySavingMinimumBatteryLevel(double energySavingMinimumBatteryLevel)
{
    assignAndNotify(this, m_stored.energySavingMinimumBatteryLevel, energySavingMinimumBatteryLevel,
                    &LightSettings::energySavingMinimumBatteryLevelChanged);
}

void LightSettings::setEnergySavingDisableWifi(bool energySavingDisableWifi)
{
    assignAndNotify(this, m_stored.energySavingDisableWifi, energySavingDisableWifi,
                    &LightSettings::energySavingDisableWifiChanged);
}

void LightSettings::setEnergySavingBrightnessAdjustmentEnabled(bool energySavingBrightnessAdjustmentEnabled)
{
    assignAndNotify(this, m_stored.energySavingBrightnessAdjustmentEnabled, energySavingBrightnessAdjustmentEnabled,
                    &LightSettings::energySavingBrightnessAdjustmentEnabledChanged);
}

void LightSettings::setEnergySavingBrightness(double energySavingBrightness)
{
    assignAndNotify(this, m_stored.energySavingBrightness, energySavingBrightness,
                    &LightSettings::energySavingBrightnessChanged);
}

void LightSettings::setRemoteControl(std::unique_ptr<RemoteControlSetting> remoteControl)
{
    // The former record is destroyed here, so plain pointers to it end with this call. A null
    // argument removes the part, and the signal goes out on each call without comparing old and
    // new.
    m_remoteControl = std::move(remoteControl);
    emit remoteControlChanged();
}

void LightSettings::setLedIndicator(std::optional<LEDIndicatorTable> ledIndicator)
{
    // The test must come before the move, which would leave nothing reliable in ledIndicator to
    // look at.
    requireEntries(ledIndicator);
    m_ledIndicator = std::move(ledIndicator);
    emit ledIndicatorChanged();
}

QVariant LightSettings::ledIndicatorVariant() const
{
    if (!m_ledIndicator) {
        return {};
    }
    QVariantMap map;
    for (const auto& [key, entry] : *m_ledIndicator) {
        // The map holds plain pointers while the table keeps ownership, so they are good only
        // until the table is replaced or this object is destroyed.
        map.insert(key, QVariant::fromValue(entry.get()));
    }
    return map;
}

void LightSettings::setPowerOnTemperatureBased(bool powerOnTemperatureBased)
{
    // Only the mode changes, not the stored colour values. After decoding a body by hue and
    // saturation the stored temperature is 0, so switching to true sends 0 unless
    // setPowerOnTemperature() is called as well.
    assignAndNotify(this, m_powerOnTemperatureBased, powerOnTemperatureBased,
                    &LightSettings::powerOnTemperatureBasedChanged);
}
