#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

// Shared helpers for reading the lights' JSON tolerantly and writing it the way the lights expect.
//
// Readers never throw across this boundary: a parse failure is a value. Writers produce compact JSON in which a
// floating-point number with an integral value is written without a fraction ("40", not "40.0"), because that is
// how the lights' other clients write it and some firmware rejects the fractional form for integer fields.

using Json = nlohmann::json;

// Light-specific limits and capabilities handed to the record decoders and encoders.
//
// The defaults are the context-free limits of light values: minimum brightness 0 and maximum 100, the limits a
// LightValues starts with. Light settings decoded without a light's context (settings a light pushes on its own) take
// minimum and maximum 0 instead, so their decoder is handed {false, 0.0, 0.0} explicitly. The maximum stays 100 here
// because 0 would cut every brightness later set on context-free light values down to 0.
struct DecodingOptions final {
    bool ignoreTemperature = false;
    double deviceMinimumBrightness = 0.0;
    double deviceMaximumBrightness = 100.0;
};

struct EncodingOptions final {
    bool deviceHasBattery = false;
    bool deviceSupportsRemote = false;
    bool deviceSupportsWifiLEDSetting = false;
    bool deviceSupportsFavourite1LEDSetting = false;
    bool deviceSupportsFavourite2LEDSetting = false;
};

// Why a decode failed; the text is what goes into the log.
struct DecodeError final {
    QString message;
};

// The outcome of decoding one record: the record, or the reason it could not be read.
template <typename T> class Decoded final {
public:
    Decoded(std::unique_ptr<T> value) : m_value(std::move(value)) {} // NOLINT(google-explicit-constructor)
    Decoded(DecodeError error) : m_error(std::move(error)) {}        // NOLINT(google-explicit-constructor)

    explicit operator bool() const { return m_value != nullptr; }
    T* get() const { return m_value.get(); }
    T* operator->() const { return m_value.get(); }
    std::unique_ptr<T> take() { return std::move(m_value); }
    const QString& error() const { return m_error.message; }

private:
    std::unique_ptr<T> m_value;
    DecodeError m_error;
};

namespace JsonCoding {

// The deepest nesting of arrays and objects that parse() accepts: far beyond any document of ours, and shallow
// enough for the values to be copied, compared and written, which recurses once per level.
constexpr int maximumNestingDepth = 256;

// Parses bytes as JSON. Invalid UTF-8 inside strings is rejected, never thrown past this call, and so is a document
// nested deeper than maximumNestingDepth (a reply of a few dozen kilobytes could otherwise exhaust the stack).
std::optional<Json> parse(const QByteArray& bytes, QString* error = nullptr);

// Compact text with integral floating-point values written as integers; invalid UTF-8 in strings is replaced.
QByteArray dump(const Json& value);
std::string dumpString(const Json& value);

// Returns a copy in which every floating-point number with an integral value (within the 64-bit range) is an
// integer, so the dumped text carries no fraction.
Json withIntegralNumbers(const Json& value);

// The value of a JSON number that is a whole number within the 64-bit signed range (4 and 4.0, not 4.5 nor 2^63),
// else nothing, whatever the JSON type.
std::optional<qint64> integralValue(const Json& value);

// Tolerant member access: absent when the key is missing, null or of another JSON type.
const Json* member(const Json& object, const char* key);
std::optional<double> number(const Json& object, const char* key);
std::optional<qint64> integer(const Json& object, const char* key); // integers, or floats with an integral value
std::optional<bool> boolean(const Json& object, const char* key);
std::optional<QString> string(const Json& object, const char* key);

QString toQString(const std::string& utf8);
std::string toStdString(const QString& text);

} // namespace JsonCoding
