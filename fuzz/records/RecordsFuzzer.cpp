// Feeds arbitrary bytes to the JSON readers of the light records. Whatever a light sends must never crash, hang or
// leak; and every record that does read must survive the rest of its life: what we write of it is JSON that the
// same reader takes back, and its copy equals it (the devices upload whenever the working copy differs from the
// confirmed one, so an unequal copy means an upload on every tick). Replies are parsed into the document of the reply
// before them; every input is also read so, after the input before it, and must give the document (or the error) it
// gives on its own.
//
// Input layout: the first byte selects, the rest is the document.
// - low four bits: the reader (the position in `readers`, wrapping around);
// - high four bits: the light's options. Bit 0 sets ignoreTemperature, bits 1-2 pick the brightness limits from
//   `brightnessLimits`. The same bits choose what the settings are written for: battery bit 1, remote control
//   bit 2, Wi-Fi indicator bit 3, favourite indicators bit 0.
// So the seeds in corpus/ start with a letter: '`' to 'n' select the readers in order with bits 1-2 set, 'p' to
// '~' the same with the temperature ignored as well.

#include "foundation/accessoryinfo/AccessoryInfo.h"
#include "foundation/accessoryinfo/BatteryInfo.h"
#include "foundation/accessoryinfo/BluetoothInfo.h"
#include "foundation/accessoryinfo/PowerInfo.h"
#include "foundation/accessoryinfo/WifiInfo.h"
#include "foundation/json/JsonCoding.h"
#include "foundation/json/KeptJsonDocument.h"
#include "foundation/lightsettings/LEDIndicatorSetting.h"
#include "foundation/lightsettings/LightSettings.h"
#include "foundation/lightsettings/RemoteControlAutoMode.h"
#include "foundation/lightsettings/RemoteControlFavourite.h"
#include "foundation/lightsettings/RemoteControlInfo.h"
#include "foundation/lightsettings/RemoteControlSetting.h"
#include "foundation/lightvalues/LightScene.h"
#include "foundation/lightvalues/LightValues.h"
#include "foundation/lightvalues/SceneElement.h"
#include "foundation/lightvalues/SceneValue.h"
#include "foundation/logging/Logger.h"

#include "tests/support/IdenticalJson.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace {

struct Options {
    DecodingOptions decoding;
    EncodingOptions encoding;
};

// {minimum, maximum}: a light that sends no limits, a typical one, a throttled one, and a dim floor.
constexpr std::array<std::array<double, 2>, 4> brightnessLimits = {
    {{0.0, 0.0}, {0.0, 100.0}, {10.0, 60.0}, {3.0, 100.0}}};

Options optionsFromBits(unsigned bits)
{
    Options options;
    options.decoding.ignoreTemperature = (bits & 1U) != 0;
    const auto& limits = brightnessLimits.at((bits >> 1U) & 3U);
    options.decoding.deviceMinimumBrightness = limits[0];
    options.decoding.deviceMaximumBrightness = limits[1];
    options.encoding.deviceHasBattery = (bits & 2U) != 0;
    options.encoding.deviceSupportsRemote = (bits & 4U) != 0;
    options.encoding.deviceSupportsWifiLEDSetting = (bits & 8U) != 0;
    options.encoding.deviceSupportsFavourite1LEDSetting = (bits & 1U) != 0;
    options.encoding.deviceSupportsFavourite2LEDSetting = (bits & 1U) != 0;
    return options;
}

template <typename T> const T& valueOf(const T& value)
{
    return value;
}

template <typename T> const T& valueOf(const std::unique_ptr<T>& value)
{
    return *value;
}

// The record a reader answered, or null when it answered an error.
template <typename T> const T* recordOf(const Decoded<T>& outcome)
{
    return outcome.get();
}

template <typename T> const T* recordOf(const std::optional<T>& outcome)
{
    return outcome ? &*outcome : nullptr;
}

// Text as a reader takes it: the bytes of a reply, or the parsed value for a record read inside a larger document.
std::optional<QByteArray> readerInput(const QByteArray& text, const QByteArray* /*type*/)
{
    return text;
}

std::optional<Json> readerInput(const QByteArray& text, const Json* /*type*/)
{
    return JsonCoding::parse(text);
}

std::optional<QByteArray> written(const Json& json)
{
    return JsonCoding::dump(json);
}

std::optional<QByteArray> written(const std::optional<Json>& json)
{
    return json ? std::optional<QByteArray>(JsonCoding::dump(*json)) : std::nullopt;
}

// For the records that write themselves with toJson() in the form they are read from.
const auto writtenJson = [](const auto& record) { return written(record.toJson()); };
// For the records that are read only.
const auto notWritten = [](const auto& /*record*/) { return std::optional<QByteArray>(); };

// The checks every record that was read must pass. `text` is what the record writes of itself, nothing when it is
// not written or holds a value without a JSON form (the writers log and refuse those).
template <typename Record, typename ReadsBack>
void requireSound(const char* name, const Record& record, const std::optional<QByteArray>& text,
                  const ReadsBack& readsBack)
{
    if (text) {
        if (!JsonCoding::parse(*text)) {
            qFatal("%s: wrote text that is not JSON: %s", name, text->constData());
        }
        if (!readsBack(*text)) {
            qFatal("%s: cannot read back what it wrote: %s", name, text->constData());
        }
    }
    const auto copy = record.copy();
    if (!valueOf(copy).isEqual(record) || !record.isEqual(valueOf(copy))) {
        qFatal("%s: a copy differs from the record it was made from", name);
    }
}

// Reads the document with `read`, which takes an Input (QByteArray or Json) and answers a Decoded or an optional
// record; a record that comes out is checked, its text from `write` read back through `read`.
template <typename Input, typename Read, typename Write>
void readAndCheck(const char* name, const QByteArray& document, const Read& read, const Write& write)
{
    const auto readsBack = [&read](const QByteArray& text) {
        const std::optional<Input> input = readerInput(text, static_cast<const Input*>(nullptr));
        return input && recordOf(read(*input)) != nullptr;
    };
    const std::optional<Input> input = readerInput(document, static_cast<const Input*>(nullptr));
    if (!input) {
        return;
    }
    const auto outcome = read(*input);
    if (const auto* record = recordOf(outcome)) {
        requireSound(name, *record, write(*record), readsBack);
    }
}

// The name of a record in failure messages.
template <typename Record> const char* nameOf()
{
    return Record::staticMetaObject.className();
}

// A record read inside a larger document, written in the same form with toJson().
template <typename Record> void readWritable(const QByteArray& document, const Options& /*options*/)
{
    readAndCheck<Json>(
        nameOf<Record>(), document, [](const Json& json) { return Record::fromJson(json); }, writtenJson);
}

// The same for a record whose reader also takes the record's place in the document, for its error messages.
template <typename Record> void readWritableWithPath(const QByteArray& document, const Options& /*options*/)
{
    readAndCheck<Json>(
        nameOf<Record>(), document, [](const Json& json) { return Record::fromJson(json, QString()); }, writtenJson);
}

// A reply that is read and never written.
template <typename Record> void readReadOnlyReply(const QByteArray& document, const Options& options)
{
    readAndCheck<QByteArray>(
        nameOf<Record>(), document,
        [&options](const QByteArray& bytes) { return Record::decode(bytes, options.decoding); }, notWritten);
}

void readLightValues(const QByteArray& document, const Options& options)
{
    readAndCheck<QByteArray>(
        "LightValues", document,
        [&options](const QByteArray& bytes) { return LightValues::decode(bytes, options.decoding); },
        [](const LightValues& values) { return values.encodeRequest(); });
}

void readLightSettings(const QByteArray& document, const Options& options)
{
    readAndCheck<QByteArray>(
        "LightSettings", document,
        [&options](const QByteArray& bytes) { return LightSettings::decode(bytes, options.decoding); },
        [&options](const LightSettings& settings) { return settings.encodeRequest(options.encoding); });
}

void readAccessoryInfo(const QByteArray& document, const Options& options)
{
    // The rename body carries the name only; it must be JSON, but it is no accessory info.
    const Decoded<AccessoryInfo> info = AccessoryInfo::decode(document, options.decoding);
    if (info) {
        requireSound("AccessoryInfo", *info.get(), info->encodeRequest(),
                     [](const QByteArray& /*text*/) { return true; });
    }
}

void readPowerInfo(const QByteArray& document, const Options& /*options*/)
{
    readAndCheck<Json>(
        "PowerInfo", document, [](const Json& json) { return PowerInfo::fromJson(json); }, notWritten);
}

void readRemoteControlInfo(const QByteArray& document, const Options& /*options*/)
{
    readAndCheck<Json>(
        "RemoteControlInfo", document, [](const Json& json) { return RemoteControlInfo::fromJson(json, QString()); },
        notWritten);
}

void readSceneValue(const QByteArray& document, const Options& /*options*/)
{
    readAndCheck<Json>(
        "SceneValue", document, [](const Json& json) { return SceneValue::fromJson(json); }, writtenJson);
}

// Reads the document into the one read from the input before it, and compares it with the document read on its own.
void requireReadOverThePreviousAsAlone(const QByteArray& document)
{
    static KeptJsonDocument kept;
    KeptJsonDocument::Lease lease(kept);
    QString error;
    QString errorAlone;
    const bool read = lease.read(document, &error);
    const std::optional<Json> alone = JsonCoding::parse(document, &errorAlone);
    if (read != alone.has_value() || (read && !identicalJson(lease.document(), *alone)) || error != errorAlone) {
        qFatal("a document read over the one before differs from the document read on its own: %s",
               document.constData());
    }
}

using Reader = void (*)(const QByteArray& document, const Options& options);

constexpr std::array<Reader, 15> readers = {
    readLightValues,
    readLightSettings,
    readAccessoryInfo,
    readReadOnlyReply<BatteryInfo>,
    readReadOnlyReply<BluetoothInfo>,
    readPowerInfo,
    readWritable<WifiInfo>,
    readWritableWithPath<RemoteControlSetting>,
    readWritableWithPath<RemoteControlFavourite>,
    readWritableWithPath<RemoteControlAutoMode>,
    readRemoteControlInfo,
    readWritableWithPath<LEDIndicatorSetting>,
    readWritable<LightScene>,
    readWritable<SceneElement>,
    readSceneValue,
};

// The readers log what they skip; those lines go to log files in a folder of the run's own, removed at exit once the
// writer thread has written them.
class LogFolder final {
public:
    LogFolder() { qputenv("XDG_STATE_HOME", m_folder.path().toUtf8()); }
    ~LogFolder()
    {
        Logger::flush();
        close_log_file();
        Logger::flush();
    }
    LogFolder(const LogFolder&) = delete;
    LogFolder& operator=(const LogFolder&) = delete;

private:
    QTemporaryDir m_folder;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    static LogFolder logFolder;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const unsigned selector = data[0];
    const Reader read = readers.at((selector & 0x0FU) % readers.size());
    // The document is read in place: nothing may reach past its end.
    const QByteArray document =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    requireReadOverThePreviousAsAlone(document);
    read(document, optionsFromBits(selector >> 4U));
    return 0;
}
