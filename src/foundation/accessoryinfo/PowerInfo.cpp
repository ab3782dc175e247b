/*
 * Reads what a light reports about its power supply and works out the effective power mode and
 * brightness stop. fromJson is tolerant: odd numbers take fallbacks and a faulty source
 * description is dropped as a whole. powerMode refines the reported mode by the brightness limit,
 * and maxBrightnessStop uses either the reported or the refined mode, depending on what the device
 * supports. Neither result is stored, so they follow the setters at once.
 */
#include "foundation/accessoryinfo/PowerInfo.h"

#include "foundation/json/AssignAndNotify.h"
#include "foundation/json/RecordHelpers.h"
#include "foundation/json/StrictMemberReader.h"

namespace {

// Stands in for a missing brightness or lumen limit. Being above 99, it also keeps powerMode from
// lowering Mode3 when no brightness limit was reported.
constexpr int defaultLimit = 100;

// Any failure inside the source description leaves the record without one.
std::optional<PowerInfo::Source> sourceFromJson(const Json& json)
{
    const Json* source = JsonCoding::member(json, "source");
    if (source == nullptr) {
        return std::nullopt;
    }
    StrictMemberReader sourceReader(*source, StrictMemberReader::Wording::Located, QStringLiteral("source"));
    // The required reads return plain ints even when they fail, so these numbers mean nothing
    // until the ok() test below has passed.
    const int usbStatus = sourceReader.requiredInteger<int>("usbStatus");
    const int type = sourceReader.requiredInteger<int>("type");
    std::optional<StrictMemberReader> pdo = sourceReader.section("pdo");
    if (!pdo) {
        return std::nullopt;
    }
    const int voltage = pdo->requiredInteger<int>("voltage");
    const int current = pdo->requiredInteger<int>("current");
    // Tested after the last read, so a source is either complete or absent and never half filled.
    if (!sourceReader.ok()) {
        return std::nullopt;
    }
    return PowerInfo::Source{usbStatus, type, {voltage, current}};
}

} // namespace

PowerInfo::PowerInfo(OperationMode operationMode, int maximumBrightness, int maximumLumen, std::optional<Source> source)
    : m_operationMode(operationMode), m_maximumBrightness(maximumBrightness), m_maximumLumen(maximumLumen),
      m_source(std::move(source))
{
}

Decoded<PowerInfo> PowerInfo::fromJson(const Json& json)
{
    if (!json.is_object()) {
        return DecodeError{QStringLiteral("power-info: expected an object")};
    }
    const std::optional<int> mode = RecordHelpers::tolerantInteger(json, "operationMode");
    // A mode outside 0 to 5 becomes 0 and does not fail the record; 6, for example, is stored as
    // 0.
    const bool known = mode && *mode >= 0 && *mode <= 5;
    return std::unique_ptr<PowerInfo>(new PowerInfo(
        static_cast<OperationMode>(known ? *mode : 0),
        RecordHelpers::tolerantInteger(json, "maximumBrightness").value_or(defaultLimit),
        RecordHelpers::tolerantInteger(json, "maximumLumen").value_or(defaultLimit), sourceFromJson(json)));
}

std::unique_ptr<PowerInfo> PowerInfo::copy() const
{
    return std::unique_ptr<PowerInfo>(new PowerInfo(m_operationMode, m_maximumBrightness, m_maximumLumen, m_source));
}

bool PowerInfo::isEqual(const PowerInfo& other) const
{
    return m_operationMode == other.m_operationMode && m_maximumBrightness == other.m_maximumBrightness;
}

void PowerInfo::setOperationMode(OperationMode operationMode)
{
    if (assignAndNotify(this, m_operationMode, operationMode, &PowerInfo::operationModeChanged)) {
        // powerMode() depends on the mode and the brightness limit, so both setters announce it.
        // The lumen limit and the source do not enter into it and send only their own signals.
        emit powerModeChanged();
    }
}

void PowerInfo::setMaximumBrightness(int maximumBrightness)
{
    if (assignAndNotify(this, m_maximumBrightness, maximumBrightness, &PowerInfo::maximumBrightnessChanged)) {
        emit powerModeChanged();
    }
}

void PowerInfo::setMaximumLumen(int maximumLumen)
{
    assignAndNotify(this, m_maximumLumen, maximumLumen, &PowerInfo::maximumLumenChanged);
}

void PowerInfo::setSource(const std::optional<Source>& source)
{
    assignAndNotify(this, m_source, source, &PowerInfo::sourceChanged);
}

QVariant PowerInfo::sourceValue() const
{
    return RecordHelpers::toVariant(m_source);
}

PowerInfo::OperationMode PowerInfo::powerMode() const
{
    // Only Mode3 is refined by the brightness limit; the other modes are passed on as reported.
    if (m_operationMode != OperationMode::Mode3) {
        return m_operationMode;
    }
    if (m_maximumBrightness > 99) {
        return OperationMode::Mode3;
    }
    // For a reported Mode3, a limit of 100 stays Mode3, 99 and 65 give Mode2, and 64 gives Mode1.
    return m_maximumBrightness >= 65 ? OperationMode::Mode2 : OperationMode::Mode1;
}

std::optional<int> PowerInfo::maxBrightnessStop(bool deviceSupportsProperPowerMode) const
{
    // With proper power modes the reported mode is used directly, and every mode but Mode5 has a
    // stop, even at a limit of 100.
    if (deviceSupportsProperPowerMode) {
        if (m_operationMode == OperationMode::Mode5) {
            return std::nullopt;
        }
        return m_maximumBrightness;
    }
    // Otherwise the refined mode decides: a reported Mode3 with limit 80 becomes Mode2 and yields
    // 80, while with limit 100 it stays Mode3 and yields no stop.
    const OperationMode mode = powerMode();
    if (mode == OperationMode::Mode1 || mode == OperationMode::Mode2) {
        return m_maximumBrightness;
    }
    return std::nullopt;
}
