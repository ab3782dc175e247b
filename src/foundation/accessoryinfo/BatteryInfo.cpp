/*
 * Decodes a light's battery report and derives from it an image name and whether a firmware update
 * may be offered. fromJson reads all members through one strict reader and creates the object only
 * if none of them failed. The state lives in m_values; the two derived answers are computed from
 * it on request and not stored. Setters of values they depend on must therefore also emit the
 * signals of the derived properties.
 */
#include "foundation/accessoryinfo/BatteryInfo.h"

#include "foundation/json/AssignAndNotify.h"
#include "foundation/json/RecordHelpers.h"
#include "foundation/json/StrictMemberReader.h"

#include <cmath>
#include <limits>

namespace {

// An integer outside the known values falls back to 0; only a wrong JSON type fails the record.
template <typename Enum> Enum enumValue(std::optional<int> raw, int maximum)
{
    // The range is tested before the cast, so the result is always a listed value: with a maximum
    // of 2, both 7 and -1 become 0.
    return static_cast<Enum>(raw && *raw >= 0 && *raw <= maximum ? *raw : 0);
}

// The charge level as a float; a number beyond the range of float is as unreadable as a wrong type.
float readLevel(StrictMemberReader& reader)
{
    const double level = reader.number("level").value_or(0.0);
    // This has to precede the cast, because converting a double outside the range of float is
    // undefined. A level of 1e39 fails here, as float ends near 3.4e38.
    if (std::fabs(level) > static_cast<double>(std::numeric_limits<float>::max())) {
        reader.failOutOfRange("level", QString::number(level));
        return 0.0F;
    }
    return static_cast<float>(level);
}

} // namespace

BatteryInfo::BatteryInfo(const Values& values) : m_values(values) {}

Decoded<BatteryInfo> BatteryInfo::decode(const QByteArray& bytes, const DecodingOptions& /*options*/)
{
    return RecordHelpers::decodeBytes<BatteryInfo>(bytes);
}

Decoded<BatteryInfo> BatteryInfo::fromJson(const Json& json)
{
    StrictMemberReader reader(json, StrictMemberReader::Wording::Located);
    // The values are listed in the order in which Values declares its members; three neighbouring
    // ints could be swapped without a compiler error. The maxima 2 and 3 are the highest
    // enumerators and must grow with the enums.
    const Values values{enumValue<PowerSource>(reader.integer<int>("powerSource"), 2),
                        readLevel(reader),
                        enumValue<ChargeStatus>(reader.integer<int>("status"), 3),
                        reader.integer<int>("currentBatteryVoltage").value_or(0),
                        reader.integer<int>("inputChargeVoltage").value_or(0),
                        reader.integer<int>("inputChargeCurrent").value_or(0)};
    // The zeros used above for absent members are kept only if no member failed.
    if (!reader.ok()) {
        return DecodeError{reader.error()};
    }
    return std::unique_ptr<BatteryInfo>(new BatteryInfo(values));
}

std::unique_ptr<BatteryInfo> BatteryInfo::copy() const
{
    return std::unique_ptr<BatteryInfo>(new BatteryInfo(m_values));
}

bool BatteryInfo::isEqual(const BatteryInfo& other) const
{
    return m_values == other.m_values;
}

void BatteryInfo::setPowerSource(PowerSource powerSource)
{
    if (assignAndNotify(this, m_values.powerSource, powerSource, &BatteryInfo::powerSourceChanged)) {
        // Power source and level feed both derived properties. The signals may go out although the
        // derived value stays the same: from level 41 to 42 the image remains in the 40-60 range.
        emit batteryImageNameChanged();
        emit allowFirmwareUpdateChanged();
    }
}

void BatteryInfo::setLevel(float level)
{
    if (assignAndNotify(this, m_values.level, level, &BatteryInfo::levelChanged)) {
        emit batteryImageNameChanged();
        emit allowFirmwareUpdateChanged();
    }
}

void BatteryInfo::setStatus(ChargeStatus status)
{
    if (assignAndNotify(this, m_values.status, status, &BatteryInfo::statusChanged)) {
        // The charge status affects only the image; allowFirmwareUpdate does not look at it.
        emit batteryImageNameChanged();
    }
}

void BatteryInfo::setCurrentBatteryVoltage(int millivolts)
{
    assignAndNotify(this, m_values.currentBatteryVoltage, millivolts, &BatteryInfo::currentBatteryVoltageChanged);
}

void BatteryInfo::setInputChargeVoltage(int inputChargeVoltage)
{
    assignAndNotify(this, m_values.inputChargeVoltage, inputChargeVoltage, &BatteryInfo::inputChargeVoltageChanged);
}

void BatteryInfo::setInputChargeCurrent(int inputChargeCurrent)
{
    assignAndNotify(this, m_values.inputChargeCurrent, inputChargeCurrent, &BatteryInfo::inputChargeCurrentChanged);
}

QString BatteryInfo::batteryImageName() const
{
    const bool charging = m_values.status != ChargeStatus::NotCharging;
    // On the supply and not charging means the battery is full.
    if (m_values.powerSource == PowerSource::ExternalSupply && !charging) {
        return QStringLiteral("battery_charging_95-100");
    }
    const float level = m_values.level;
    QString range;
    // Each range includes its lower bound and excludes its upper one, so level 20 belongs to
    // "20-40".
    if (level >= 0.0F && level < 20.0F) {
        range = QStringLiteral("0-20");
    } else if (level >= 20.0F && level < 40.0F) {
        range = QStringLiteral("20-40");
    } else if (level >= 40.0F && level < 60.0F) {
        range = QStringLiteral("40-60");
    } else if (level >= 60.0F && level < 80.0F) {
        range = QStringLiteral("60-80");
    } else if (!charging) {
        range = QStringLiteral("80-100");
    } else if (level >= 80.0F && level < 95.0F) {
        range = QStringLiteral("80-95");
    } else {
        range = QStringLiteral("95-100");
    }
    return (charging ? QStringLiteral("battery_charging_") : QStringLiteral("battery_notCharging_")) + range;
}

bool BatteryInfo::allowFirmwareUpdate() const
{
    // Only a reported battery source can block the update. On battery, 20 blocks and 20.5 does
    // not; with the source not reported, level 5 still allows it.
    return !(m_values.powerSource == PowerSource::Battery && m_values.level <= 20.0F);
}
