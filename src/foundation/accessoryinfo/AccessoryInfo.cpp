/*
 * Turns a light's accessory-info JSON into an observable record and builds the JSON that renames
 * the light. fromJson reads the serial number first, then the other top-level members through the
 * same StrictMemberReader, and the nested Wi-Fi, Bluetooth and power records last. The plain
 * values sit together in m_values, so copying and comparing treat them as one, while each nested
 * record is owned through its own pointer. Setters store first and then emit the signals that
 * bound properties listen to.
 */
#include "foundation/accessoryinfo/AccessoryInfo.h"

#include "foundation/accessoryinfo/TextLimits.h"
#include "foundation/json/AssignAndNotify.h"
#include "foundation/json/RecordHelpers.h"
#include "foundation/json/StrictMemberReader.h"

#include <utility>

namespace {

// A missing member gives an empty list. A single element that is not text rejects the whole list:
// ["a", 5] fails the reader instead of yielding just "a".
QStringList readFeatures(StrictMemberReader& reader)
{
    const Json* features = reader.member("features");
    if (features == nullptr) {
        return {};
    }
    // The empty list returned here is only a filler; the failure recorded in the reader is what
    // makes fromJson reject the record.
    const auto wrongType = [&reader] {
        reader.fail(QStringLiteral("%1: expected an array of texts").arg(reader.pathOf("features")));
        return QStringList();
    };
    if (!features->is_array()) {
        return wrongType();
    }
    QStringList words;
    for (const Json& word : *features) {
        if (!word.is_string()) {
            return wrongType();
        }
        // get_ref needs the value to be a string already, so the is_string test above has to come
        // first.
        words.append(JsonCoding::toQString(word.get_ref<const std::string&>()));
    }
    return words;
}

// A nested record that cannot be read is left out; the accessory info stands without it.
template <typename T> std::unique_ptr<T> nestedRecord(const StrictMemberReader& reader, const char* key)
{
    const Json* json = reader.member(key);
    return json != nullptr ? T::fromJson(*json).take() : nullptr;
}

// Overlong descriptive text is shortened rather than rejected; text within the limit comes back
// unchanged.
QString capped(const QString& text)
{
    return text.left(TextLimits::maximumTextLength);
}

} // namespace

// Takes ownership of the three nested records; a null pointer stands for a record the light did
// not supply.
AccessoryInfo::AccessoryInfo(Values values, std::unique_ptr<WifiInfo> wifiInfo,
                             std::unique_ptr<BluetoothInfo> bluetoothInfo, std::unique_ptr<PowerInfo> powerInfo)
    : m_values(std::move(values)), m_wifiInfo(std::move(wifiInfo)), m_bluetoothInfo(std::move(bluetoothInfo)),
      m_powerInfo(std::move(powerInfo))
{
}

QString AccessoryInfo::serialNumberMissingError()
{
    return QStringLiteral("serialNumberMissing");
}

Decoded<AccessoryInfo> AccessoryInfo::decode(const QByteArray& bytes, const DecodingOptions& /*options*/)
{
    return RecordHelpers::decodeBytes<AccessoryInfo>(bytes);
}

Decoded<AccessoryInfo> AccessoryInfo::fromJson(const Json& json)
{
    StrictMemberReader reader(json, StrictMemberReader::Wording::Located);
    std::optional<QString> serialNumber = reader.string("serialNumber");
    // Checked before the test for absence, so that a serial number of the wrong type is reported
    // as such and not as missing.
    if (!reader.ok()) {
        return DecodeError{reader.error()};
    }
    if (!serialNumber) {
        return DecodeError{serialNumberMissingError()};
    }
    // Unlike the other texts, an overlong serial number is refused and not cut: two long numbers
    // with the same beginning would otherwise become the same identity.
    if (serialNumber->size() > TextLimits::maximumSerialNumberLength) {
        return DecodeError{
            QStringLiteral("serialNumber: longer than %1 characters").arg(TextLimits::maximumSerialNumberLength)};
    }
    Values values;
    values.serialNumber = std::move(*serialNumber);
    values.displayName = reader.string("displayName");
    // An absent name stays absent instead of turning into an empty text, because the two compare
    // as different.
    if (values.displayName) {
        values.displayName = capped(*values.displayName);
    }
    values.productName = capped(reader.string("productName").value_or(QString()));
    // -1 marks a board type or build number that was not reported, since 0 could be taken for a
    // real one.
    values.hardwareBoardType = reader.integer<int>("hardwareBoardType").value_or(-1);
    values.firmwareBuildNumber = reader.integer<int>("firmwareBuildNumber").value_or(-1);
    values.firmwareVersion = capped(reader.string("firmwareVersion").value_or(QStringLiteral("-1")));
    values.features = readFeatures(reader);
    values.ledCount = reader.integer<int>("ledCount").value_or(0);
    // One test after the last top-level read covers all of them; the fallbacks above apply to
    // absent members and do not rescue a failed reader.
    if (!reader.ok()) {
        return DecodeError{reader.error()};
    }
    // The constructor is private, so std::make_unique cannot be used here. The nested records are
    // read after the last test of the reader, so a bad one costs only itself.
    return std::unique_ptr<AccessoryInfo>(new AccessoryInfo(
        std::move(values), nestedRecord<WifiInfo>(reader, "wifi-info"), nestedRecord<BluetoothInfo>(reader, "bt-info"),
        nestedRecord<PowerInfo>(reader, "power-info")));
}

Json AccessoryInfo::toJson() const
{
    const std::optional<QString>& name = m_values.displayName;
    // Both branches are wrapped in Json because the conditional operator needs a common type. An
    // absent name is sent as an explicit null, not dropped from the body.
    return Json{{"displayName", name ? Json(JsonCoding::toStdString(*name)) : Json(nullptr)}};
}

QByteArray AccessoryInfo::encodeRequest() const
{
    return JsonCoding::dump(toJson());
}

bool AccessoryInfo::hasSameDisplayName(const AccessoryInfo* other) const
{
    // An absent name and an empty one are different, as std::optional compares presence before
    // content.
    return m_values.displayName == (other != nullptr ? other->m_values.displayName : std::nullopt);
}

std::unique_ptr<AccessoryInfo> AccessoryInfo::copy() const
{
    return std::unique_ptr<AccessoryInfo>(new AccessoryInfo(m_values, RecordHelpers::copyOf(m_wifiInfo),
                                                            RecordHelpers::copyOf(m_bluetoothInfo),
                                                            RecordHelpers::copyOf(m_powerInfo)));
}

bool AccessoryInfo::isEqual(const AccessoryInfo& other) const
{
    // Nested records are compared by content and not by pointer, so a fresh copy() can equal its
    // source.
    return m_values == other.m_values && RecordHelpers::bothAbsentOrEqual(m_wifiInfo, other.m_wifiInfo) &&
           RecordHelpers::bothAbsentOrEqual(m_bluetoothInfo, other.m_bluetoothInfo) &&
           RecordHelpers::bothAbsentOrEqual(m_powerInfo, other.m_powerInfo);
}

void AccessoryInfo::setDisplayName(const std::optional<QString>& displayName)
{
    assignAndNotify(this, m_values.displayName, displayName, &AccessoryInfo::displayNameChanged);
}

QVariant AccessoryInfo::displayNameValue() const
{
    return RecordHelpers::toVariant(m_values.displayName);
}

void AccessoryInfo::setProductName(const QString& productName)
{
    assignAndNotify(this, m_values.productName, productName, &AccessoryInfo::productNameChanged);
}

void AccessoryInfo::setHardwareBoardType(int hardwareBoardType)
{
    assignAndNotify(this, m_values.hardwareBoardType, hardwareBoardType, &AccessoryInfo::hardwareBoardTypeChanged);
}

void AccessoryInfo::setFirmwareBuildNumber(int firmwareBuildNumber)
{
    // The display version is built from the build number and the version text, so a change to
    // either must also announce it. The second signal goes out after the new value is stored, so
    // listeners read the new text.
    if (assignAndNotify(this, m_values.firmwareBuildNumber, firmwareBuildNumber,
                        &AccessoryInfo::firmwareBuildNumberChanged)) {
        emit firmwareDisplayVersionChanged();
    }
}

void AccessoryInfo::setFirmwareVersion(const QString& firmwareVersion)
{
    if (assignAndNotify(this, m_values.firmwareVersion, firmwareVersion, &AccessoryInfo::firmwareVersionChanged)) {
        emit firmwareDisplayVersionChanged();
    }
}

void AccessoryInfo::setSerialNumber(const QString& serialNumber)
{
    assignAndNotify(this, m_values.serialNumber, serialNumber, &AccessoryInfo::serialNumberChanged);
}

void AccessoryInfo::setFeatures(const QStringList& features)
{
    assignAndNotify(this, m_values.features, features, &AccessoryInfo::featuresChanged);
}

void AccessoryInfo::setLedCount(int ledCount)
{
    assignAndNotify(this, m_values.ledCount, ledCount, &AccessoryInfo::ledCountChanged);
}

void AccessoryInfo::setWifiInfo(std::unique_ptr<WifiInfo> wifiInfo)
{
    // The previous record is destroyed here, so pointers obtained earlier from wifiInfo() must not
    // be used afterwards. Passing null removes the record. The signal is emitted on every call,
    // without comparing old and new; the Bluetooth and power setters below work the same way.
    m_wifiInfo = std::move(wifiInfo);
    emit wifiInfoChanged();
}

void AccessoryInfo::setBluetoothInfo(std::unique_ptr<BluetoothInfo> bluetoothInfo)
{
    m_bluetoothInfo = std::move(bluetoothInfo);
    emit bluetoothInfoChanged();
}

void AccessoryInfo::setPowerInfo(std::unique_ptr<PowerInfo> powerInfo)
{
    m_powerInfo = std::move(powerInfo);
    emit powerInfoChanged();
}

QString AccessoryInfo::firmwareDisplayVersion() const
{
    // Both texts go into a single arg call, so a "%2" inside the version text is not taken for a
    // placeholder. With neither value reported the result is "-1 (-1)".
    return QStringLiteral("%1 (%2)").arg(m_values.firmwareVersion, QString::number(m_values.firmwareBuildNumber));
}
