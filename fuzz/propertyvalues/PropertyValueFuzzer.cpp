// Feeds arbitrary bytes to the reader of stored property values (the analytics store and the super-properties file
// hold them in their coded form, and a damaged file is read like any other). Whatever the file holds must never
// crash, hang or leak; a value that reads must convert to both JSON forms and pass through the limit check, and what
// is written of it must read back to the same text, or the stores would change values on every round.

#include "foundation/json/JsonCoding.h"
#include "telemetry/core/PropertyValue.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray document =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<Json> json = JsonCoding::parse(document);
    if (!json) {
        return 0;
    }
    const std::optional<PropertyValue> value = PropertyValue::decoded(*json);
    if (!value) {
        return 0;
    }
    const std::string written = JsonCoding::dumpString(value->encoded());
    const std::optional<Json> writtenJson = JsonCoding::parse(QByteArray::fromStdString(written));
    if (!writtenJson) {
        qFatal("wrote text that is not JSON: %s", written.c_str());
    }
    const std::optional<PropertyValue> readBack = PropertyValue::decoded(*writtenJson);
    if (!readBack || JsonCoding::dumpString(readBack->encoded()) != written) {
        qFatal("cannot read back what it wrote: %s", written.c_str());
    }
    if (readBack->hash() != value->hash()) {
        qFatal("a value read back hashes otherwise: %s", written.c_str());
    }
    JsonCoding::dumpString(value->toJSON());
    JsonCoding::dumpString(value->toMixpanelJSON());
    value->validateForMixpanel();
    if (const PropertyValue::Dictionary* properties = value->asDictionary()) {
        PropertyValue::validateForMixpanel(*properties);
    }
    value->anyValue();
    return 0;
}
