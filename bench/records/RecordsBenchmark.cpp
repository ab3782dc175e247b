// The cost of reading the two replies a light is polled for most: its values and its settings. Each reply is
// parsed and decoded into a new record, as the request layer does for every reply (into the document of the reply
// before, which the same reply again fits). The settings reply is also measured in its two halves, parsing the text
// and reading the record from the parsed document, to show where the time goes; and both replies are scanned by the
// JSON parser alone, into a handler that keeps nothing, which is the least any reader built on that parser can cost.

#include "foundation/json/JsonCoding.h"
#include "foundation/json/JsonReader.h"
#include "foundation/lightsettings/LightSettings.h"
#include "foundation/lightvalues/LightValues.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <optional>
#include <string>

namespace {

// A light on white light, as most lights are most of the time.
const QByteArray lightsReply =
    QByteArrayLiteral(R"({"numberOfLights":1,"lights":[{"on":1,"brightness":40,"temperature":213}]})");

// The settings of a light with a battery, a paired remote control and indicator LEDs: every section filled.
const QByteArray settingsReply = QByteArrayLiteral(
    R"({"powerOnBehavior":1,"powerOnBrightness":20,"powerOnTemperature":213,"switchOnDurationMs":100,)"
    R"("switchOffDurationMs":300,"colorChangeDurationMs":100,"battery":{"bypass":0,"energySaving":{"enable":1,)"
    R"("minimumBatteryLevel":15,"disableWifi":0,"adjustBrightness":{"enable":1,"brightness":20}}},)"
    R"("remoteControl":{"favourites":[{"brightness":50,"temperature":250},{"brightness":80,"temperature":143}],)"
    R"("autoMode":{"targetLuxValue":500,"lastMeasuredLuxValue":320}},"ledIndicator":{"wifi":{"brightness":30},)"
    R"("favourite1":{"brightness":50,"color":"#FFFFFF"},"favourite2":{"brightness":50,"color":"#FFFFFF"}}})");

const DecodingOptions options{false, 3.0, 100.0};

// Takes every event of the parser and keeps nothing.
struct DiscardingHandler {
    bool null() { return true; }
    bool boolean(bool /*value*/) { return true; }
    bool number_integer(Json::number_integer_t /*value*/) { return true; }
    bool number_unsigned(Json::number_unsigned_t /*value*/) { return true; }
    bool number_float(Json::number_float_t /*value*/, const Json::string_t& /*text*/) { return true; }
    bool string(Json::string_t& /*value*/) { return true; }
    bool binary(Json::binary_t& /*value*/) { return true; }
    bool start_object(std::size_t /*size*/) { return true; }
    bool key(Json::string_t& /*name*/) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t /*size*/) { return true; }
    bool end_array() { return true; }
    bool parse_error(std::size_t /*position*/, const std::string& /*token*/, const Json::exception& /*error*/)
    {
        return false;
    }
};

void scanReply(benchmark::State& state, const QByteArray& reply)
{
    for (auto _ : state) {
        DiscardingHandler handler;
        if (!Json::sax_parse(reply.constData(), reply.constData() + reply.size(), &handler)) {
            state.SkipWithError("the reply did not parse");
            break;
        }
    }
}

template <typename Record> void decodeReply(benchmark::State& state, const QByteArray& reply)
{
    for (auto _ : state) {
        Decoded<Record> record = Record::decode(reply, options);
        if (!record) {
            state.SkipWithError("the reply did not decode");
            break;
        }
        benchmark::DoNotOptimize(record.get());
    }
}

void DecodeLightsReply(benchmark::State& state)
{
    decodeReply<LightValues>(state, lightsReply);
}
BENCHMARK(DecodeLightsReply);

void DecodeSettingsReply(benchmark::State& state)
{
    decodeReply<LightSettings>(state, settingsReply);
}
BENCHMARK(DecodeSettingsReply);

void ScanLightsReply(benchmark::State& state)
{
    scanReply(state, lightsReply);
}
BENCHMARK(ScanLightsReply);

void ScanSettingsReply(benchmark::State& state)
{
    scanReply(state, settingsReply);
}
BENCHMARK(ScanSettingsReply);

// As decoding parses: into the document of the reply before.
void ParseSettingsReply(benchmark::State& state)
{
    JsonReader reader;
    for (auto _ : state) {
        if (!reader.read(settingsReply)) {
            state.SkipWithError("the reply did not parse");
            break;
        }
        benchmark::DoNotOptimize(&reader.document());
    }
}
BENCHMARK(ParseSettingsReply);

// Into a new document each time, as JsonCoding::parse does for other texts.
void ParseSettingsReplyAfresh(benchmark::State& state)
{
    for (auto _ : state) {
        std::optional<Json> document = JsonCoding::parse(settingsReply);
        benchmark::DoNotOptimize(document);
    }
}
BENCHMARK(ParseSettingsReplyAfresh);

void ReadSettingsDocument(benchmark::State& state)
{
    const std::optional<Json> document = JsonCoding::parse(settingsReply);
    if (!document) {
        state.SkipWithError("the reply did not parse");
        return;
    }
    for (auto _ : state) {
        Decoded<LightSettings> record = LightSettings::fromJson(*document, options);
        benchmark::DoNotOptimize(record.get());
    }
}
BENCHMARK(ReadSettingsDocument);

} // namespace
